// Stock levels and buying in the main window.
#include "shopping_window.h"

#include "dataset.h"
#include "error.h"
#include "household_choice.h"
#include "purchase_suggestion.h"
#include "rate_kinds.h"
#include "shopping_list.h"
#include "stamp_store.h"
#include "stamp_use.h"
#include "window_place.h"

#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>
#include <utility>

namespace chooser {

namespace {

// A light red that dark text stays readable on, whatever the style.
const QColor kBelowMinimum(255, 204, 204);

} // namespace

// Only collects an answer about one kind; btnLevelsClick writes it after exec returns Accepted.
// Both OK and No levels accept the dialog, so a caller has to ask cleared() before it reads
// minimum() and wanted(), whose boxes still hold numbers after No levels.
LevelsDialog::LevelsDialog(const StockKind& kind, const QString& className, QWidget* parent)
    : QDialog(parent), m_minimum(new QSpinBox(this)), m_wanted(new QSpinBox(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QCoreApplication::translate("chooser::LevelsDialog", "Stock levels"));
    auto* about =
        new QLabel(QCoreApplication::translate("chooser::LevelsDialog", "%1 in %2: %3 on hand")
                       .arg(kindName(kind), className)
                       .arg(kind.OnHand),
                   this);
    // The boxes stop at the largest 32-bit count, so minimum() and wanted() return their values
    // without narrowing, and neither can be negative.
    for (QSpinBox* box : {m_minimum, m_wanted})
        box->setRange(0, std::numeric_limits<std::int32_t>::max());
    m_minimum->setAccessibleName(QCoreApplication::translate("chooser::LevelsDialog", "minimum"));
    m_wanted->setAccessibleName(QCoreApplication::translate("chooser::LevelsDialog", "wanted"));
    // A kind without levels opens at 0 and 0, the same as one whose levels are 0. OK on untouched
    // boxes hands 0 and 0 on as levels; the way to have none is the No levels button.
    m_minimum->setValue(kind.Minimum.value_or(0));
    m_wanted->setValue(kind.Wanted.value_or(0));
    // A purchase brings the kind up to the wanted count, never below the minimum.
    m_wanted->setMinimum(m_minimum->value());
    // Raising the minimum pushes the wanted count up with it, but lowering it again does not bring
    // the count back. With 10 and 20, a minimum of 25 makes wanted 25; going back to 10 leaves
    // wanted at 25.
    connect(m_minimum, &QSpinBox::valueChanged, m_wanted, &QSpinBox::setMinimum);
    auto* form = new QFormLayout;
    form->addRow(QCoreApplication::translate("chooser::LevelsDialog", "&Minimum (buy below it):"),
                 m_minimum);
    form->addRow(QCoreApplication::translate("chooser::LevelsDialog", "&Wanted (buy up to it):"),
                 m_wanted);
    QPushButton* none =
        m_buttons->addButton(QCoreApplication::translate("chooser::LevelsDialog", "&No levels"),
                             QDialogButtonBox::ResetRole);
    // A stored minimum is what marks a kind as having levels, here as in reloadLevels, so without
    // one there is nothing to clear.
    none->setEnabled(kind.Minimum.has_value());
    // A button of the reset role sets off neither accepted nor rejected of the box, so it needs
    // this connection of its own to end the dialog.
    connect(none, &QPushButton::clicked, this, [this] {
        m_cleared = true;
        accept();
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    m_minimum->setFocus();
    m_minimum->selectAll();
    platform::rememberPlace(this, QStringLiteral("levels"));
}

std::int32_t LevelsDialog::minimum() const {
    return m_minimum->value();
}

std::int32_t LevelsDialog::wanted() const {
    return m_wanted->value();
}

ShoppingListDialog::ShoppingListDialog(const QStringList& lines, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this)) {
    setWindowTitle(QCoreApplication::translate("chooser::LevelsDialog", "Shopping list"));
    // Has to come before the interaction flags are set below: turning read-only on replaces those
    // flags, and in the other order the keyboard caret would be lost.
    m_text->setReadOnly(true);
    m_text->setAccessibleName(
        QCoreApplication::translate("chooser::LevelsDialog", "shopping list"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(lines.join(u'\n'));
    // Read with the keyboard: the caret moves through the lines.
    m_text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_copy = buttons->addButton(tr("C&opy"), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("btnCopy"));
    m_print = buttons->addButton(tr("&Print…"), QDialogButtonBox::ActionRole);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press Copy or Print.
    for (QPushButton* b : {m_copy, m_print})
        b->setAutoDefault(false);
    // Copies the whole list, whatever part of it is selected.
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_text->toPlainText()); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(tr("Print the shopping list"));
        if (dialog.exec() == QDialog::Accepted)
            print(printer);
    });
    // Close has the reject role, so rejected is the signal it sends.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    const QFontMetrics metrics(m_text->font());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Sized to the text, with room for margins and buttons, up to a cap past which the text
    // scrolls. A widest line of 300 pixels gives a width of 360; at 16 pixels a line, 10 lines
    // give a height of 256, while 40 lines would need 736 and get 600.
    resize(std::min(widest + 60, 1000),
           std::min(metrics.lineSpacing() * int(lines.size() + 6), 600));
    platform::rememberPlace(this, QStringLiteral("shopping list"));
    m_text->setFocus();
}

void ShoppingListDialog::print(QPrinter& printer) const {
    m_text->document()->print(&printer);
}

// Joins the lists of up to four classes, Canada before USA and not deductible before deductible in
// each. All of them share one rates object and one time, so the parts of a list agree with each
// other.
QStringList householdShoppingLines(platform::Connection& connection, const QString& shownCountry,
                                   bool shownDeductible, const QDateTime& now) {
    QStringList lines;
    OperationRates rates(connection);
    for (const QString& country : {QStringLiteral("Canada"), QStringLiteral("USA")})
        for (const bool deductible : {false, true}) {
            // A class the household keeps no kind of has nothing to say,
            // unless it is the one on show.
            if ((country != shownCountry || deductible != shownDeductible) &&
                classStock(connection, country, deductible).isEmpty())
                continue;
            // The blank line goes between classes, never first: a class of 5 lines followed by one
            // of 4 gives 10 lines.
            if (!lines.isEmpty())
                lines << QString();
            lines << shoppingListLines(shoppingList(connection, rates, country, deductible, now));
        }
    return lines;
}

// The window owns this object as its parent. The store, the dataset and the search host are held
// by reference, so they must still exist whenever one of the methods here runs.
StockWindowParts::StockWindowParts(QWidget& window, StampStore& store, platform::DataSet& stamps,
                                   const SearchHost& shown)
    : QObject(&window), m_window(window), m_store(store), m_stamps(stamps), m_shown(shown) {
    // Every opening of the grid's rows: a class change, the stock after a
    // use or an undo, a change made elsewhere.
    connect(&m_stamps, &platform::DataSet::rowsReset, this, [this] { reloadLevels(); });
}

// Rebuilds the map from denomination to kind that cellRole reads, holding just the kinds with a
// minimum. It ends up empty when the grid is closed or the stock cannot be read, so levels of an
// earlier class never linger.
void StockWindowParts::reloadLevels() {
    m_levels.clear();
    if (m_stamps.Active()) {
        try {
            for (const StockKind& kind :
                 classStock(m_store.cnHousehold, m_shown.Country(), m_shown.Deductible()))
                if (kind.Minimum)
                    m_levels.insert(kind.Denomination, kind);
        } catch (const platform::Error&) {
            // The grid's own statement reports what is wrong with the table.
        }
    }
    // Sent in every case, also when the map is now empty, so that marks drawn from the old levels
    // can go.
    emit levelsChanged();
}

// Answers for the on-hand cells of kinds below their minimum; an invalid QVariant means this class
// has nothing to say about the cell.
QVariant StockWindowParts::cellRole(int row, const QString& field, int role) const {
    if (field != u"OnHand" || m_levels.isEmpty())
        return {};
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::ToolTipRole &&
        role != Qt::AccessibleDescriptionRole)
        return {};
    const int denominationColumn = m_stamps.fieldIndex(QStringLiteral("Denomination"));
    const int onHandColumn = m_stamps.fieldIndex(QStringLiteral("OnHand"));
    if (row < 0 || row >= m_stamps.RecordCount() || denominationColumn < 0 || onHandColumn < 0)
        return {};
    const auto denomination = m_stamps.fieldAt(denominationColumn, row);
    if (denomination.IsNull())
        return {};
    const auto found = m_levels.constFind(denomination.AsCurrency());
    if (found == m_levels.constEnd())
        return {};
    // Works on a copy because the count comes from the grid's row, not from the last reload: the
    // mark follows the row's present count. A null or negative count is taken as 0.
    StockKind kind = *found;
    const auto onHand = m_stamps.fieldAt(onHandColumn, row);
    kind.OnHand = onHand.IsNull() ? 0 : std::max(0, onHand.AsInteger());
    if (!kind.belowMinimum())
        return {};
    switch (role) {
    case Qt::BackgroundRole:
        return QBrush(kBelowMinimum);
    // The background is the same in every style, so the text colour is fixed too; the light text
    // of a dark style would be hard to read on it.
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    case Qt::ToolTipRole:
        return QCoreApplication::translate("chooser::LevelsDialog",
                                           "Below its minimum: %1 on hand, minimum %2, wanted %3")
            .arg(kind.OnHand)
            .arg(*kind.Minimum)
            .arg(*kind.Wanted);
    default:
        return QCoreApplication::translate("chooser::LevelsDialog", "below its minimum of %1")
            .arg(*kind.Minimum);
    }
}

void StockWindowParts::btnLevelsClick() {
    const QString klass = className(m_shown.Country(), m_shown.Deductible());
    if (!m_stamps.Active() || m_stamps.IsEmpty())
        throw platform::Error(QCoreApplication::translate("chooser::LevelsDialog",
                                                          "%1 has no kinds to set levels for")
                                  .arg(klass));
    // A change typed into the grid goes to the table first, as moving to
    // another row would post it.
    m_stamps.UpdateRecord();
    m_stamps.CheckBrowseMode();
    // Read after the pending edit is posted, so that a denomination just changed in the grid is
    // the one findKind looks for in the table.
    const auto denomination = m_stamps.FieldByName(QStringLiteral("Denomination"));
    if (denomination.IsNull())
        throw platform::Error(QCoreApplication::translate("chooser::LevelsDialog",
                                                          "The current kind has no denomination"));
    platform::Connection& connection = m_store.cnHousehold;
    const StockKind kind =
        findKind(connection, m_shown.Country(), m_shown.Deductible(), denomination.AsCurrency());
    LevelsDialog dialog(kind, klass, &m_window);
    // Points to a dialog on the stack, so it is valid only while exec runs and is reset straight
    // after.
    m_open = &dialog;
    const int answer = dialog.exec();
    m_open = nullptr;
    if (answer != QDialog::Accepted)
        return;
    if (dialog.cleared())
        clearLevels(connection, kind.ID);
    else
        setLevels(connection, kind.ID, dialog.minimum(), dialog.wanted());
    // Writing levels does not reopen the grid's rows, so no rowsReset comes and the map has to be
    // rebuilt here.
    reloadLevels();
}

void StockWindowParts::btnShoppingListClick() {
    // The list is read from the tables, so a count still being typed is posted first. With the
    // grid closed there is nothing to post and the list is made all the same.
    if (m_stamps.Active()) {
        m_stamps.UpdateRecord();
        m_stamps.CheckBrowseMode();
    }
    ShoppingListDialog dialog(householdShoppingLines(m_store.cnHousehold, m_shown.Country(),
                                                     m_shown.Deductible(),
                                                     QDateTime::currentDateTime()),
                              &m_window);
    m_open = &dialog;
    dialog.exec();
    m_open = nullptr;
}

// Call it once the deletion is stored, as it works from the kinds that are gone. The levels are
// kept for an undo only when exactly one kind lost them; with several, nothing here tells which
// belong to the kind restored. Resetting first keeps an earlier deletion's levels from reaching a
// later kind.
void StockWindowParts::kindDeleted() {
    const auto gone = forgetLevelsOfGoneKinds(m_store.cnHousehold);
    forgetMarksOfGoneKinds(m_store.cnHousehold);
    m_deletedLevels.reset();
    if (gone.size() == 1)
        m_deletedLevels = gone[0];
}

void StockWindowParts::kindRestored(const StampKind& kind) {
    // Taken out as they are read, so one deletion's levels are put back at most once, and are
    // dropped if the restored kind has no denomination.
    const auto levels = std::exchange(m_deletedLevels, std::nullopt);
    if (!levels || !kind.Denomination)
        return;
    setLevels(m_store.cnHousehold, kind.Country, kind.Deductible, *kind.Denomination, levels->first,
              levels->second);
    reloadLevels();
}

void StockWindowParts::searchEnded(const SearchRecord& record) {
    // The suggestion is about the class and amount in the record, not the class on show; only the
    // cap is read from the window as it stands now.
    emit noteChanged(purchaseSuggestion(
        m_store, record, purchaseRules(m_store.cnHousehold, record, m_shown.AtMost())));
}

void StockWindowParts::solutionsCleared() {
    // An empty note takes away the suggestion, which belonged to the solutions just cleared.
    emit noteChanged(QString());
}

} // namespace chooser
