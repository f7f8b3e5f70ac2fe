// The main window.
#include "main_window.h"

#include "anchors.h"
#include "confirm.h"
#include "data_source.h"
#include "dataset.h"
#include "postage_search.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "shopping_window.h"
#include "spend_first_file.h"
#include "spent_first.h"
#include "transaction.h"
#include "wait_cursor.h"
#include "window_place.h"
// After the data-aware classes: the controls' headers hold pointers to them.
#include "ui_main_window.h"

#include "error_reporting.h"
#include "focus_return.h"
#include "help.h"
#include "history_window.h"
#include "household_choice_window.h"
#include "ledger.h"
#include "letter_dialog.h"
#include "money_text.h"
#include "pluralize.h"
#include "use_confirmation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <utility>

// The layout's icon lives in this library's resources, which a static
// library registers by hand, from the global namespace.
static void registerWindowResources() {
    Q_INIT_RESOURCE(ombrix);
}

namespace chooser {

namespace {
constexpr int kFrameMs = 16;
// Changes made elsewhere show within two seconds.
constexpr int kFollowMs = 500;

// A change typed into the grid goes to the table first, as moving to another
// row would post it; the grid is reopened on the new counts afterwards.
void postPendingEdit(platform::DataSet& stamps) {
    if (!stamps.Active())
        return;
    stamps.UpdateRecord();
    stamps.CheckBrowseMode();
}
} // namespace

// Hands the application's events to a function of the window.
class EventHook : public QObject {
public:
    explicit EventHook(std::function<bool(QObject*, QEvent*)> hook) : m_hook(std::move(hook)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_hook(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_hook;
};

tfmOmbrix::tfmOmbrix(QWidget* parent)
    : platform::Form(parent), m_ui(std::make_unique<Ui::tfmOmbrix>()) {
    registerWindowResources();
    m_ui->setupUi(this);
    // The components after the controls, in their stored order.
    makeStampList();
    makeStockParts();
    addHandlers();
    connectKeyboard();
    // Each finishes loading in the same order, the window first; the
    // connection opens in its turn.
    finishLoading();
    m_ui->btnClose->Loaded();
    placeWindow();
    connectSolutions();
    addShortcuts();
    connectHousehold();
    followChangesElsewhere();
    new platform::FocusReturn(this);
}

void tfmOmbrix::makeStampList() {
    m_store = std::make_unique<StampStore>();
    m_dataStamps = std::make_unique<platform::DataSource>();
    m_qStamps = std::make_unique<platform::DataSet>(QStringLiteral("qStamps"),
                                                    &m_store->cnHousehold, StampStore::stampsText(),
                                                    QStringLiteral("Stamps"), QStringLiteral("ID"));
    m_dataStamps->setDataSet(m_qStamps.get());
    m_qStamps->OnNewRecord = [this](platform::DataSet& d) { qStampsNewRecord(d); };
    // A deleted kind is kept, so that Ctrl+Z can put it back as it was.
    m_qStamps->BeforeDelete = [this](platform::DataSet& d) {
        StampKind kind;
        kind.Country = d.FieldByName(QStringLiteral("Country")).AsString();
        kind.Deductible = d.FieldByName(QStringLiteral("Deductible")).AsBoolean();
        if (const auto f = d.FieldByName(QStringLiteral("Denomination")); !f.IsNull())
            kind.Denomination = f.AsCurrency();
        if (const auto f = d.FieldByName(QStringLiteral("OnHand")); !f.IsNull())
            kind.OnHand = f.AsInteger();
        if (const auto f = d.FieldByName(QStringLiteral("TheComment")); !f.IsNull())
            kind.TheComment = f.AsString();
        if (const auto rated = m_rateNames.find(d.keyAt(d.currentIndex()).toLongLong());
            rated != m_rateNames.end())
            kind.RateStamp = rated->second;
        m_deleting = kind;
    };
    m_qStamps->AfterDelete = [this](platform::DataSet&) {
        m_deleted = std::move(m_deleting);
        m_deleting.reset();
        // Ctrl+Z now puts the kind back, not the use the status names.
        clearUseStatus();
        armUndo();
        m_stockParts->kindDeleted();
    };
    m_qStamps->OnGetText = [this](int row, int column) -> std::optional<QString> {
        if (column != m_qStamps->fieldIndex(QStringLiteral("Denomination")))
            return std::nullopt;
        if (!m_newRateStamp.isEmpty() && m_qStamps->State() == platform::DataSetState::Insert &&
            row == m_qStamps->currentIndex())
            return m_newRateLabel;
        if (m_rateLabels.empty())
            return std::nullopt;
        const auto found = m_rateLabels.find(m_qStamps->keyAt(row).toLongLong());
        return found == m_rateLabels.end() ? std::nullopt : std::optional(found->second);
    };
    m_qStamps->OnCanModify = [this](int row, int column) {
        return column != m_qStamps->fieldIndex(QStringLiteral("Denomination")) ||
               !m_rateLabels.count(m_qStamps->keyAt(row).toLongLong());
    };
    m_qStamps->OnSetText = [this](int column, const QString& text) {
        return takeRateStampName(column, text);
    };
    m_qStamps->OnPostNewRow = [this](platform::DataSet& d) -> std::optional<QVariant> {
        if (m_newRateStamp.isEmpty())
            return std::nullopt;
        return postNewRateKind(d);
    };
    // A count on hand is never below 0.
    m_qStamps->setMinValue(QStringLiteral("OnHand"), 0);
    m_qStamps->setDisplayLabel(QStringLiteral("OnHand"),
                               QCoreApplication::translate("chooser::tfmOmbrix", "on hand"));
}

void tfmOmbrix::makeStockParts() {
    m_stockParts = new StockWindowParts(*this, *m_store, *m_qStamps, *this);
    m_ui->dbgridStamps->setCellRole(
        [parts = m_stockParts](int row, const QString& field, int role) {
            return parts->cellRole(row, field, role);
        });
    connect(m_stockParts, &StockWindowParts::levelsChanged, m_ui->dbgridStamps,
            &platform::DBGrid::refreshCells);
    connect(m_stockParts, &StockWindowParts::noteChanged, m_ui->lbxSolutions,
            &platform::ListBox::setNote);
}

// The handlers the stored layout names, by those names.
void tfmOmbrix::addHandlers() {
    addComponent(QStringLiteral("dataStamps"), m_dataStamps.get());
    addHandler(QStringLiteral("FormShow"), [this](QObject* s) { FormShow(s); });
    addHandler(QStringLiteral("UIChanged"), [this](QObject* s) { UIChanged(s); });
    addHandler(QStringLiteral("btnGoClick"), [this](QObject* s) { btnGoClick(s); });
    addHandler(QStringLiteral("btnUseClick"), [this](QObject* s) { btnUseClick(s); });
    addHandler(QStringLiteral("btnHistoryClick"), [this](QObject* s) { btnHistoryClick(s); });
    addHandler(QStringLiteral("btnLetterClick"), [this](QObject* s) { btnLetterClick(s); });
    addHandler(QStringLiteral("btnLevelsClick"),
               [this](QObject*) { m_stockParts->btnLevelsClick(); });
    addHandler(QStringLiteral("btnShoppingListClick"),
               [this](QObject*) { m_stockParts->btnShoppingListClick(); });
}

void tfmOmbrix::connectKeyboard() {
    // The keyboard's ways to what the mouse does: Enter in the amount field
    // is Go, and after the navigator's insert typing lands in the new row.
    connect(m_ui->spinPostageNeeded, &platform::SpinEdit::returnPressed, m_ui->btnGo,
            &QPushButton::click);
    connect(m_ui->navStamps->button(platform::DBNavigator::Button::Insert),
            &QAbstractButton::clicked, this, [this] {
                const int row = m_ui->dbgridStamps->currentIndex().row();
                m_ui->dbgridStamps->setFocus(Qt::OtherFocusReason);
                if (row >= 0)
                    m_ui->dbgridStamps->setCurrentIndex(m_ui->dbgridStamps->model()->index(row, 0));
            });
}

void tfmOmbrix::placeWindow() {
    // Smaller than this, controls would lie over one another; the close
    // button's shrinking lifts it (a limit set by someone else stays).
    m_layoutMinimum = platform::minimumSizeWithoutOverlap(this);
    setMinimumSize(m_layoutMinimum);
    // Where the user left it last time; the first time, as the layout says.
    if (platform::restoreWindowPlace(this, QStringLiteral("main")))
        keepPlace();
    m_ui->btnClose->OnBeforeClose = [this](QObject*) {
        // The size and place it had, not those it shrinks through.
        savePlace();
        setMinimumSize(minimumWidth() == m_layoutMinimum.width() ? 0 : minimumWidth(),
                       minimumHeight() == m_layoutMinimum.height() ? 0 : minimumHeight());
    };
}

void tfmOmbrix::connectSolutions() {
    // A combination line is used by the button, a double-click, Enter and the
    // list's menu; the latest use is put back by Ctrl+Z or from the menu.
    m_ui->btnUse->setEnabled(false);
    connect(m_ui->lbxSolutions, &platform::ListBox::itemIndexChanged, this,
            [this] { m_ui->btnUse->setEnabled(canUseSelected()); });
    m_ui->lbxSolutions->installEventFilter(this);
    m_ui->lbxSolutions->viewport()->installEventFilter(this);
    m_ui->lbxSolutions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->lbxSolutions, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showSolutionsMenu(at); });
}

QAction* tfmOmbrix::addWindowAction(const QString& text, const QKeySequence& key) {
    auto* action = new QAction(text, this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

// The window's keys that no control holds: Ctrl+Z, F1, F5.
void tfmOmbrix::addShortcuts() {
    m_undoKeys = std::make_unique<EventHook>(
        [this](QObject* watched, QEvent* event) { return undoKeyFilter(watched, event); });
    m_undoUse = addWindowAction(QCoreApplication::translate("chooser::tfmOmbrix", "Undo use"),
                                QKeySequence::Undo);
    QAction* manual = addWindowAction(QCoreApplication::translate("chooser::tfmOmbrix", "Manual"),
                                      QKeySequence::HelpContents);
    connect(manual, &QAction::triggered, this, [this] { showManual(this); });
    addBatchAction();
    connect(m_undoUse, &QAction::triggered, this, [this] { platform::guarded([&] { undo(); }); });
    QAction* refresh = addWindowAction(QCoreApplication::translate("chooser::tfmOmbrix", "Refresh"),
                                       QKeySequence::Refresh);
    connect(refresh, &QAction::triggered, this, [this] {
        platform::guarded([&] {
            postPendingEdit(*m_qStamps);
            showStoredStock();
        });
    });
}

void tfmOmbrix::connectHousehold() {
    m_store->Connect();
    // A server gone away is tried again by the next statement; until then the
    // household reads where it is and what to do.
    m_store->cnHousehold.unreachableText =
        tr("Cannot reach the stamp database on %1 (%2). Ombrix tries again at the next action.");
    // A database made with older shipped rates gets this program's, once. A
    // user the shared database lets read but not write keeps its rates as
    // they are, without an error at every start: the tool's next rates
    // command brings them.
    try {
        m_ratesAdded = upgradeShippedRates(m_store->cnHousehold);
    } catch (const platform::Error&) {
        m_ratesAdded.clear();
    }
}

void tfmOmbrix::followChangesElsewhere() {
    // Uses, imports and edits by other processes and machines reach the grid.
    try {
        m_store->cnHousehold.watchChanges(QStringLiteral("Stamps"));
    } catch (const platform::Error&) {
        // Without a table there is nothing to follow; the first showing says why.
    }
    m_choiceParts = new ChoiceWindowParts(*this, *m_store, *m_qStamps, *m_ui->dbgridStamps,
                                          *m_ui->editAtMost, *m_ui->ckbxSpendFirst);
    m_follow.setInterval(kFollowMs);
    connect(&m_follow, &QTimer::timeout, this, [this] { followChanges(); });
    m_follow.start();
    connect(m_qStamps.get(), &platform::DataSet::stateChanged, this, [this] {
        // A rate stamp named in a new row goes with that row.
        if (m_qStamps->State() != platform::DataSetState::Insert) {
            m_newRateStamp.clear();
            m_newRateLabel.clear();
        }
        if (m_storedChanged && !m_qStamps->Editing())
            QTimer::singleShot(0, this, [this] { followChanges(); });
        // A count of a rate stamp posted: what the next change does to it.
        if (!m_rateLabels.empty() && !m_busy && !m_openingStock &&
            m_qStamps->State() == platform::DataSetState::Browse)
            platform::guarded([&] {
                OperationRates rates(m_store->cnHousehold);
                showRateNotice(rates);
            });
    });
}

void tfmOmbrix::followChanges() {
    // Not under a search (it works on the table as stored), a question or a menu.
    if (m_busy || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    try {
        if (m_store->cnHousehold.changedElsewhere())
            m_storedChanged = true;
    } catch (const platform::Error&) {
        // The next statement the user makes reports what is wrong.
        return;
    }
    if (m_storedChanged && m_qStamps->Active() && !m_qStamps->Editing())
        platform::guarded([&] { showStoredStock(); });
}

void tfmOmbrix::showStoredStock() {
    m_storedChanged = false;
    std::optional<platform::Currency> current;
    if (m_qStamps->Active() && !m_qStamps->IsEmpty()) {
        const auto field = m_qStamps->FieldByName(QStringLiteral("Denomination"));
        if (!field.IsNull())
            current = field.AsCurrency();
    }
    const QModelIndex cell = m_ui->dbgridStamps->currentIndex();
    RefreshStamps();
    showKind(current);
    if (cell.isValid() && m_ui->dbgridStamps->model())
        m_ui->dbgridStamps->setCurrentIndex(
            m_ui->dbgridStamps->model()->index(m_qStamps->currentIndex(), cell.column()));
}

void tfmOmbrix::showKind(const std::optional<platform::Currency>& denomination) {
    if (!denomination)
        return;
    const int column = m_qStamps->fieldIndex(QStringLiteral("Denomination"));
    for (int row = 0; row < m_qStamps->RecordCount(); ++row) {
        const auto field = m_qStamps->fieldAt(column, row);
        if (!field.IsNull() && field.AsCurrency() == *denomination) {
            m_qStamps->MoveTo(row);
            return;
        }
    }
}

tfmOmbrix::~tfmOmbrix() {
    // A row not yet posted is dropped, not written.
    platform::guarded([&] { m_qStamps->Close(); });
}

void tfmOmbrix::qStampsNewRecord(platform::DataSet& DataSet) {
    DataSet.FieldByName(QStringLiteral("Country")).setAsString(FCountry);
    DataSet.FieldByName(QStringLiteral("Deductible"))
        .setAsBoolean(m_ui->ckbxDeductible->isChecked());
}

void tfmOmbrix::btnGoClick(QObject*) {
    // Go is Stop while the search runs (reached here only by a programmatic
    // click: the user's input then is judged by judgeSearchInput).
    if (m_busy) {
        m_busy->askStop();
        return;
    }
    m_choiceParts->commitAtMost();
    {
        const platform::WaitCursor hourglass;
        FindSolutions();
    }
    if (m_closeAfterSearch) {
        m_closeAfterSearch = false;
        close();
    }
}

void tfmOmbrix::FormShow(QObject*) {
    UIChanged(this);
}

void tfmOmbrix::UIChanged(QObject*) {
    clearUseStatus();
    FCountry = m_ui->rgCountry->Items().value(m_ui->rgCountry->ItemIndex());
    RefreshStamps();
}

void tfmOmbrix::btnLetterClick(QObject*) {
    LetterDialog dialog(windowRates(m_store->cnHousehold), FCountry, QDate::currentDate(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    showLetterPostage(m_ui->spinPostageNeeded, dialog.letter(), dialog.postage(),
                      dialog.ratesAge());
    // Enter there runs Go.
    m_ui->spinPostageNeeded->setFocus(Qt::OtherFocusReason);
}

void tfmOmbrix::RefreshStamps() {
    OperationRates rates(m_store->cnHousehold);
    showStock(rates);
}

void tfmOmbrix::showStock(OperationRates& rates) {
    // A server that cannot be reached says so before the grid lets go of the rows it shows.
    m_store->cnHousehold.beforeStatement();
    m_qStamps->Close();
    showRateKinds(rates);
    m_qStamps->ParamByName(QStringLiteral("Country")).setAsString(FCountry);
    m_qStamps->ParamByName(QStringLiteral("Deductible"))
        .setAsBoolean(m_ui->ckbxDeductible->isChecked());
    // The notice under the grid was made with the labels, on the same rates.
    m_openingStock = true;
    const auto opened = qScopeGuard([this] { m_openingStock = false; });
    m_qStamps->Open();
}

void tfmOmbrix::showRateKinds(OperationRates& rates) {
    m_rateLabels.clear();
    m_rateNames.clear();
    platform::Connection& c = m_store->cnHousehold;
    if (!hasRateKinds(c)) {
        m_ui->dbgridStamps->setFootnote(m_ratesAdded);
        return;
    }
    for (const RateKind& kind : rateKinds(c, FCountry, m_ui->ckbxDeductible->isChecked())) {
        const rates::RateValue value = rates.table().stampValue(kind.Stamp, QDate::currentDate());
        m_rateLabels[kind.StampID] =
            rateKindLabel(kind.Name, value.ok() ? std::optional(value.value) : std::nullopt);
        m_rateNames[kind.StampID] = kind.Name;
    }
    showRateNotice(rates);
}

void tfmOmbrix::showRateNotice(OperationRates& rates) {
    QStringList notes = rateChangeNotices(m_store->cnHousehold, rates, QDate::currentDate(),
                                          FCountry, m_ui->ckbxDeductible->isChecked());
    if (!m_ratesAdded.isEmpty())
        notes.prepend(m_ratesAdded);
    m_ui->dbgridStamps->setFootnote(notes.join(QStringLiteral("; ")));
}

bool tfmOmbrix::takeRateStampName(int column, const QString& text) {
    if (column != m_qStamps->fieldIndex(QStringLiteral("Denomination")) ||
        m_qStamps->State() != platform::DataSetState::Insert)
        return false;
    const auto rule = rates::rateStampRule(text, FCountry);
    if (!rule) {
        // An amount in place of the name typed before.
        m_newRateStamp.clear();
        m_newRateLabel.clear();
        return false;
    }
    platform::Connection& c = m_store->cnHousehold;
    const bool deductible = m_ui->ckbxDeductible->isChecked();
    // Refused in the cell, as a denomination the class holds is.
    if (const auto kept = classRateKind(c, FCountry, deductible, rule->name))
        throw platform::Error(secondRateKindRefusal(*kept));
    const rates::RateValue value = householdRates(c).stampValue(rule->kind, QDate::currentDate());
    if (!value.ok())
        throw platform::Error(value.error);
    // The row takes the name as its change; it is stored as the class's kind
    // of that stamp when it is posted, with what its other cells hold then.
    m_qStamps->fieldAt(column).setNull();
    m_newRateStamp = rule->name;
    m_newRateLabel = rateKindLabel(rule->name, value.value);
    return true;
}

std::optional<QVariant> tfmOmbrix::postNewRateKind(platform::DataSet& row) {
    const QString country = row.FieldByName(QStringLiteral("Country")).AsString();
    const bool deductible = row.FieldByName(QStringLiteral("Deductible")).AsBoolean();
    std::optional<std::int32_t> onHand;
    QString comment;
    if (const auto f = row.FieldByName(QStringLiteral("OnHand")); !f.IsNull())
        onHand = f.AsInteger();
    if (const auto f = row.FieldByName(QStringLiteral("TheComment")); !f.IsNull())
        comment = f.AsString();
    platform::Connection& c = m_store->cnHousehold;
    std::int64_t id = 0;
    {
        platform::Transaction t(c);
        id = addRateKind(c, country, deductible, m_newRateStamp, onHand, comment);
        t.commit();
    }
    // The row as stored, named in the grid by its stamp and value.
    for (const RateKind& kind : rateKinds(c, country, deductible))
        if (kind.StampID == id)
            row.FieldByName(QStringLiteral("Denomination")).setAsCurrency(kind.Stored);
    m_rateLabels[id] = m_newRateLabel;
    m_rateNames[id] = m_newRateStamp;
    return QVariant(qlonglong(id));
}

void tfmOmbrix::FindSolutions() {
    platform::BusyEvents busy([this](QWindow* window, const QInputEvent& event) {
        return judgeSearchInput(window, event);
    });
    const QString goText = m_ui->btnGo->text();
    m_busy = &busy;
    m_dropStopRelease = false;
    m_lastRepaint.invalidate();
    m_ui->btnGo->setText(QCoreApplication::translate("chooser::tfmOmbrix", "&Stop"));
    const auto searchEnded = qScopeGuard([&] {
        m_busy = nullptr;
        m_ui->btnGo->setText(goText);
        // The lines of the last moments, painted at once.
        m_ui->lbxSolutions->repaint();
        // Input given to a window that is closing has nothing left to do.
        if (m_closeAfterSearch)
            busy.dropKept();
    });
    try {
        chooser::FindSolutions(*m_store, *this, m_searched);
    } catch (const SearchStopped&) {
        // Stopped by the user: the lines so far stay, and nothing is wrong;
        // the status under them, not a line among them, says they end early.
        m_ui->lbxSolutions->setNote(
            tr("Search stopped: the lines are those found before it stopped"));
        return;
    }
    m_stockParts->searchEnded(m_searched);
}

bool tfmOmbrix::StopRequested() {
    if (!m_busy)
        return false;
    m_busy->pump();
    return m_busy->stopAsked();
}

platform::BusyEvents::Verdict tfmOmbrix::judgeSearchInput(QWindow* window,
                                                          const QInputEvent& event) {
    using Verdict = platform::BusyEvents::Verdict;
    if (window != windowHandle())
        return Verdict::Keep;
    const auto on = [](const QWidget* w, QPointF global) {
        return w->isVisible() && w->rect().contains(w->mapFromGlobal(global.toPoint()));
    };
    switch (event.type()) {
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        const bool press =
            mods == Qt::NoModifier && (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return ||
                                       key.key() == Qt::Key_Enter);
        if ((key.key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
            (key.key() == Qt::Key_S && mods == Qt::AltModifier) ||
            (press && focusWidget() == m_ui->btnGo))
            return Verdict::Stop;
        if ((key.key() == Qt::Key_C && mods == Qt::AltModifier) ||
            (press && focusWidget() == m_ui->btnClose))
            return Verdict::StopAndKeep;
        return Verdict::Keep;
    }
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        if (mouse.button() == Qt::LeftButton && on(m_ui->btnGo, mouse.globalPosition())) {
            m_dropStopRelease = true;
            return Verdict::Stop;
        }
        if (mouse.button() == Qt::LeftButton && on(m_ui->btnClose, mouse.globalPosition()))
            return Verdict::StopAndKeep;
        return Verdict::Keep;
    }
    case QEvent::MouseButtonRelease:
        if (m_dropStopRelease &&
            static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton) {
            m_dropStopRelease = false;
            return Verdict::Drop;
        }
        return Verdict::Keep;
    default:
        return Verdict::Keep;
    }
}

void tfmOmbrix::closeEvent(QCloseEvent* event) {
    // Closing during a search stops it; the window closes once it has ended.
    if (m_busy) {
        m_busy->askStop();
        m_closeAfterSearch = true;
        event->ignore();
        return;
    }
    savePlace();
    platform::Form::closeEvent(event);
}

bool tfmOmbrix::canUseSelected() const {
    return m_searched.lists(m_ui->lbxSolutions->itemIndex());
}

void tfmOmbrix::btnUseClick(QObject*) {
    const std::optional<StampUse> use = m_searched.useOf(m_ui->lbxSolutions->itemIndex());
    if (!use)
        return;
    // The question names the rate stamps the use will take: the question, the
    // use and the grid after it on one reading of the rates.
    OperationRates rates(m_store->cnHousehold);
    StampUse asked = *use;
    asked.RateStamps = rateStampsToTake(m_store->cnHousehold, rates, asked);
    const std::int32_t spentFirst = markedStampsIn(m_store->cnHousehold, asked, asked.RateStamps);
    const std::optional<QString> note = confirmUse(withSpentFirst(useQuestion(asked), spentFirst),
                                                   this, earlierNotes(m_store->cnHousehold));
    if (!note)
        return;
    postPendingEdit(*m_qStamps);
    StampUse noted = *use;
    noted.Note = *note;
    noted.SpentFirst = spentFirst;
    const StampUse used = useStamps(m_store->cnHousehold, rates, noted);
    // A kind deleted before is no longer what Ctrl+Z puts back.
    m_deleted.reset();
    stockChanged(rates);
    armUndo();
    showUseStatus(used);
}

void tfmOmbrix::savePlace() {
    if (!m_placeSaved && isVisible())
        platform::saveWindowPlace(this, QStringLiteral("main"));
    m_placeSaved = true;
}

void tfmOmbrix::showUseStatus(const StampUse& use) {
    std::int32_t stamps = 0;
    for (const auto& kind : use.Kinds)
        stamps += kind.second;
    m_useStatus =
        tr("Used %1 (%2). Undo: %3")
            .arg(myutils::CountPhrase(stamps, QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                      QStringLiteral("stamp")),
                 money(faceValue(use)), m_undoUse->shortcut().toString(QKeySequence::NativeText));
    m_ui->lbxSolutions->setNote(m_useStatus);
}

void tfmOmbrix::clearUseStatus() {
    if (!m_useStatus.isEmpty() && m_ui->lbxSolutions->note() == m_useStatus)
        m_ui->lbxSolutions->setNote(QString());
    m_useStatus.clear();
}

void tfmOmbrix::undo() {
    disarmUndo();
    if (!m_deleted) {
        undoLatestUse();
        return;
    }
    postPendingEdit(*m_qStamps);
    restoreKind(m_store->cnHousehold, *m_deleted);
    m_stockParts->kindRestored(*m_deleted);
    const StampKind kind = *std::exchange(m_deleted, std::nullopt);
    if (kind.Country != FCountry || kind.Deductible != m_ui->ckbxDeductible->isChecked()) {
        // A kind of another class: the grid stays on the kind it was on.
        showStoredStock();
        return;
    }
    RefreshStamps();
    // On the row put back.
    showKind(kind.Denomination);
}

void tfmOmbrix::armUndo() {
    if (!m_undoArmed)
        QCoreApplication::instance()->installEventFilter(m_undoKeys.get());
    m_undoArmed = true;
}

void tfmOmbrix::disarmUndo() {
    if (m_undoArmed)
        QCoreApplication::instance()->removeEventFilter(m_undoKeys.get());
    m_undoArmed = false;
}

void tfmOmbrix::undoLatestUse() {
    const std::optional<StampUse> latest = latestUse(m_store->cnHousehold);
    if (!latest)
        throw platform::Error(nothingToUndo(m_store->cnHousehold));
    StampUse asked = *latest;
    asked.RateStamps = kindsTaken(m_store->cnHousehold, latest->ID);
    if (!platform::confirm(
            QCoreApplication::translate("chooser::tfmOmbrix", "Put back %1 (%2)?")
                .arg(namedLine(asked), className(latest->Country, latest->Deductible)),
            this))
        return;
    postPendingEdit(*m_qStamps);
    // That use and no other: one made since the question is not put back unasked.
    undoUse(m_store->cnHousehold, latest->ID);
    stockChanged();
}

void tfmOmbrix::btnHistoryClick(QObject*) {
    tfmHistory history(
        m_store->cnHousehold, [this] { postPendingEdit(*m_qStamps); },
        [this] {
            // Ctrl+Z no longer puts back what the history put back.
            disarmUndo();
            stockChanged();
        },
        this);
    history.exec();
}

void tfmOmbrix::stockChanged() {
    OperationRates rates(m_store->cnHousehold);
    stockChanged(rates);
}

void tfmOmbrix::stockChanged(OperationRates& rates) {
    clearUseStatus();
    ClearSolutions();
    m_searched = SearchRecord{};
    showStock(rates);
}

void tfmOmbrix::showSolutionsMenu(const QPoint& at, bool pointed) {
    // The line under the pointer is the one the menu is about.
    if (const int line = pointed ? m_ui->lbxSolutions->itemAt(at) : -1; line >= 0)
        m_ui->lbxSolutions->setItemIndex(line);
    QMenu menu(this);
    QAction* use = menu.addAction(QCoreApplication::translate("chooser::tfmOmbrix", "&Use"));
    use->setEnabled(canUseSelected());
    // Ctrl+Z's action: putting back a kind just deleted, or the latest use.
    m_undoUse->setText(m_deleted ? QCoreApplication::translate("chooser::tfmOmbrix", "Undo delete")
                                 : QCoreApplication::translate("chooser::tfmOmbrix", "Undo use"));
    menu.addAction(m_undoUse);
    if (auto* batch = findChild<QAction*>(QStringLiteral("actBatch"), Qt::FindDirectChildrenOnly))
        menu.addAction(batch);
    if (menu.exec(m_ui->lbxSolutions->viewport()->mapToGlobal(at)) == use)
        platform::guarded([&] { btnUseClick(m_ui->lbxSolutions); });
}

bool tfmOmbrix::undoKeyFilter(QObject* watched, QEvent* event) {
    if (m_undoArmed && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo))
            // Not the focus's own undo: the window's shortcut takes the key.
            return true;
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt &&
                key != Qt::Key_Meta)
                disarmUndo();
        } else if (type == QEvent::MouseButtonPress) {
            disarmUndo();
        }
    }
    return false;
}

bool tfmOmbrix::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->lbxSolutions->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int line = m_ui->lbxSolutions->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && line >= 0) {
            m_ui->lbxSolutions->setItemIndex(line);
            if (canUseSelected())
                platform::guarded([&] { btnUseClick(m_ui->lbxSolutions); });
            return true;
        }
    } else if (watched == m_ui->lbxSolutions && event->type() == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The menu key's menu is about the selected line and opens on it, not
        // wherever the window system puts it (the middle of the list).
        const QRect line = m_ui->lbxSolutions->itemRect(m_ui->lbxSolutions->itemIndex())
                               .intersected(m_ui->lbxSolutions->viewport()->rect());
        showSolutionsMenu(line.isEmpty() ? QPoint(0, 0) : line.center(), false);
        return true;
    } else if (watched == m_ui->lbxSolutions && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && canUseSelected()) {
            platform::guarded([&] { btnUseClick(m_ui->lbxSolutions); });
            return true;
        }
    }
    return platform::Form::eventFilter(watched, event);
}

double tfmOmbrix::PostageNeededValue() const {
    return m_ui->spinPostageNeeded->FloatValue();
}

bool tfmOmbrix::Deductible() const {
    return m_ui->ckbxDeductible->isChecked();
}

int tfmOmbrix::AtMost() const {
    return m_choiceParts->atMost();
}

bool tfmOmbrix::SpendFirst() const {
    return m_choiceParts->spendFirst();
}

bool tfmOmbrix::Verbose() const {
    return m_ui->ckbxVerbose->isChecked();
}

void tfmOmbrix::ClearSolutions() {
    m_ui->lbxSolutions->clear();
    m_stockParts->solutionsCleared();
    m_ui->btnUse->setEnabled(false);
}

int tfmOmbrix::AddSolution(const QString& line) {
    return m_ui->lbxSolutions->add(line);
}

void tfmOmbrix::SelectSolution(int index) {
    m_ui->lbxSolutions->setItemIndex(index);
}

void tfmOmbrix::RepaintSolutions() {
    // At once, also while the search runs, but no more often than a screen
    // shows frames: a trace adds lines far faster, and painting each one
    // would cost more than the search itself. The last ones are painted when
    // the search ends.
    if (m_busy && m_lastRepaint.isValid() && !m_lastRepaint.hasExpired(kFrameMs))
        return;
    m_ui->lbxSolutions->repaint();
    m_lastRepaint.start();
}

} // namespace chooser
