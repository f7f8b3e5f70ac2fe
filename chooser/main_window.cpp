// The main window.
#include "main_window.h"

#include "confirm.h"
#include "data_source.h"
#include "dataset.h"
#include "postage_search.h"
#include "wait_cursor.h"

#include "error_reporting.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

// The layout's icon lives in this library's resources, which a static
// library registers by hand, from the global namespace.
static void registerWindowResources() {
    Q_INIT_RESOURCE(ombrix);
}

namespace chooser {

tfmOmbrix::tfmOmbrix(QWidget* parent) : platform::Form(parent) {
    registerWindowResources();
    setupUi(this);

    // The components after the controls, in their stored order.
    m_store = std::make_unique<StampStore>();
    m_dataStamps = std::make_unique<platform::DataSource>();
    m_qStamps = std::make_unique<platform::DataSet>(QStringLiteral("qStamps"),
                                                    &m_store->cnHousehold, StampStore::stampsText(),
                                                    QStringLiteral("Stamps"), QStringLiteral("ID"));
    m_dataStamps->setDataSet(m_qStamps.get());
    m_qStamps->OnNewRecord = [this](platform::DataSet& d) { qStampsNewRecord(d); };
    // A count on hand is never below 0.
    m_qStamps->setMinValue(QStringLiteral("OnHand"), 0);
    addComponent(QStringLiteral("dataStamps"), m_dataStamps.get());
    addHandler(QStringLiteral("FormShow"), [this](QObject* s) { FormShow(s); });
    addHandler(QStringLiteral("UIChanged"), [this](QObject* s) { UIChanged(s); });
    addHandler(QStringLiteral("btnGoClick"), [this](QObject* s) { btnGoClick(s); });
    addHandler(QStringLiteral("btnUseClick"), [this](QObject* s) { btnUseClick(s); });

    // The keyboard's ways to what the mouse does: Enter in the amount field
    // is Go, and after the navigator's insert typing lands in the new row.
    connect(spinPostageNeeded, &platform::SpinEdit::returnPressed, btnGo, &QPushButton::click);
    connect(navStamps->button(platform::DBNavigator::Button::Insert), &QAbstractButton::clicked,
            this, [this] {
                const int row = dbgridStamps->currentIndex().row();
                dbgridStamps->setFocus(Qt::OtherFocusReason);
                if (row >= 0)
                    dbgridStamps->setCurrentIndex(dbgridStamps->model()->index(row, 0));
            });

    // Each finishes loading in the same order, the window first; the
    // connection opens in its turn.
    finishLoading();
    btnClose->Loaded();

    // A combination line is used by the button, a double-click, Enter and the
    // list's menu; the latest use is put back by Ctrl+Z or from the menu.
    btnUse->setEnabled(false);
    connect(lbxSolutions, &platform::ListBox::itemIndexChanged, this,
            [this] { btnUse->setEnabled(CanUseSelected()); });
    lbxSolutions->installEventFilter(this);
    lbxSolutions->viewport()->installEventFilter(this);
    lbxSolutions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbxSolutions, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showSolutionsMenu(at); });
    m_undoUse = new QAction(QStringLiteral("Undo use"), this);
    m_undoUse->setShortcut(QKeySequence::Undo);
    m_undoUse->setShortcutContext(Qt::WindowShortcut);
    addAction(m_undoUse);
    connect(m_undoUse, &QAction::triggered, this,
            [this] { platform::guarded([&] { UndoUse(); }); });
    m_store->Connect();
}

tfmOmbrix::~tfmOmbrix() {
    // A row not yet posted is dropped, not written.
    platform::guarded([&] { m_qStamps->Close(); });
}

void tfmOmbrix::qStampsNewRecord(platform::DataSet& DataSet) {
    DataSet.FieldByName(QStringLiteral("Country")).setAsString(FCountry);
    DataSet.FieldByName(QStringLiteral("Deductible")).setAsBoolean(ckbxDeductible->isChecked());
}

void tfmOmbrix::btnGoClick(QObject*) {
    const platform::WaitCursor hourglass;
    FindSolutions();
}

void tfmOmbrix::FormShow(QObject*) {
    UIChanged(this);
}

void tfmOmbrix::UIChanged(QObject*) {
    FCountry = rgCountry->Items().value(rgCountry->ItemIndex());
    RefreshStamps();
}

void tfmOmbrix::RefreshStamps() {
    m_qStamps->Close();
    m_qStamps->ParamByName(QStringLiteral("Country")).setAsString(FCountry);
    m_qStamps->ParamByName(QStringLiteral("Deductible")).setAsBoolean(ckbxDeductible->isChecked());
    m_qStamps->Open();
}

void tfmOmbrix::FindSolutions() {
    m_searchedFor = StampUse{};
    m_searchedFor.Country = FCountry;
    m_searchedFor.Deductible = ckbxDeductible->isChecked();
    m_searchedFor.Amount = platform::Currency::fromRaw(
        std::int64_t(PostageNeededCents(spinPostageNeeded->FloatValue())) * 100);
    chooser::FindSolutions(*m_store, *this);
}

bool tfmOmbrix::CanUseSelected() const {
    return m_combinations.count(lbxSolutions->itemIndex()) > 0;
}

namespace {
// A change typed into the grid goes to the table first, as moving to another
// row would post it; the grid is reopened on the new counts afterwards.
void postPendingEdit(platform::DataSet& stamps) {
    if (!stamps.Active())
        return;
    stamps.UpdateRecord();
    stamps.CheckBrowseMode();
}
} // namespace

void tfmOmbrix::btnUseClick(QObject*) {
    const int index = lbxSolutions->itemIndex();
    const auto found = m_combinations.find(index);
    if (found == m_combinations.end())
        return;
    StampUse use = m_searchedFor;
    use.Line = lbxSolutions->item(index);
    use.Kinds = found->second;
    if (!platform::confirm(QStringLiteral("Use %1?").arg(use.Line), this))
        return;
    postPendingEdit(*m_qStamps);
    useStamps(m_store->cnHousehold, use);
    stockChanged();
}

void tfmOmbrix::UndoUse() {
    const std::optional<StampUse> latest = latestUse(m_store->cnHousehold);
    if (!latest)
        throw platform::Error(nothingToUndo(m_store->cnHousehold));
    if (!platform::confirm(QStringLiteral("Put back %1 (%2)?")
                               .arg(latest->Line, className(latest->Country, latest->Deductible)),
                           this))
        return;
    postPendingEdit(*m_qStamps);
    // That use and no other: one made since the question is not put back unasked.
    undoUse(m_store->cnHousehold, latest->ID);
    stockChanged();
}

void tfmOmbrix::stockChanged() {
    ClearSolutions();
    RefreshStamps();
}

void tfmOmbrix::showSolutionsMenu(const QPoint& at) {
    // The line under the pointer is the one the menu is about.
    if (const int line = lbxSolutions->itemAt(at); line >= 0)
        lbxSolutions->setItemIndex(line);
    QMenu menu(this);
    QAction* use = menu.addAction(QStringLiteral("&Use"));
    use->setEnabled(CanUseSelected());
    menu.addAction(m_undoUse);
    if (menu.exec(lbxSolutions->viewport()->mapToGlobal(at)) == use)
        platform::guarded([&] { btnUseClick(lbxSolutions); });
}

bool tfmOmbrix::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbxSolutions->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int line = lbxSolutions->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && line >= 0) {
            lbxSolutions->setItemIndex(line);
            if (CanUseSelected())
                platform::guarded([&] { btnUseClick(lbxSolutions); });
            return true;
        }
    } else if (watched == lbxSolutions && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && CanUseSelected()) {
            platform::guarded([&] { btnUseClick(lbxSolutions); });
            return true;
        }
    }
    return platform::Form::eventFilter(watched, event);
}

double tfmOmbrix::PostageNeededValue() const {
    return spinPostageNeeded->FloatValue();
}

bool tfmOmbrix::Deductible() const {
    return ckbxDeductible->isChecked();
}

bool tfmOmbrix::Verbose() const {
    return ckbxVerbose->isChecked();
}

void tfmOmbrix::ClearSolutions() {
    m_combinations.clear();
    lbxSolutions->clear();
    btnUse->setEnabled(false);
}

int tfmOmbrix::AddSolution(const QString& line) {
    return lbxSolutions->add(line);
}

void tfmOmbrix::SelectSolution(int index) {
    lbxSolutions->setItemIndex(index);
}

void tfmOmbrix::SolutionCombination(int index, const Combination& kinds) {
    m_combinations[index] = kinds;
}

void tfmOmbrix::RepaintSolutions() {
    // At once, also while the search runs.
    lbxSolutions->repaint();
}

} // namespace chooser
