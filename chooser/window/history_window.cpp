// The history of uses in a window of its own.
#include "history_window.h"

#include "confirm.h"
#include "error.h"
#include "error_reporting.h"
#include "format.h"
#include "spent_first.h"
#include "stamp_use.h"
#include "whole_file.h"
#include "window_place.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace chooser {

namespace {

// Lists the recorded uses in a table filtered by year and class, puts the latest use back on
// request, and exports the uses shown as CSV. Refresh() rereads everything: it notes in m_latest
// which use undo would put back, refills the filters and calls showUses(), which a change of
// filter also runs by itself. showUses() fills m_shown and then the table, row n showing
// m_shown[n]; selected() depends on that match. Undo is open only to the use in m_latest, and the
// database is asked again before the stock is touched.
enum Column { ColWhen, ColClass, ColAmount, ColStamps, ColFace, ColNote, ColUndone, ColCount };

QString dollars(platform::Currency value) {
    return u'$' + value.toString(2);
}

// A class as the class filter keeps it.
QString classKey(const QString& country, bool deductible) {
    // The flag is one leading character, so Canada gives "1Canada" when deductible and "0Canada"
    // when not. Readers take the flag with startsWith() and the country with mid(1), which works
    // whatever characters the country contains.
    return (deductible ? QStringLiteral("1") : QStringLiteral("0")) + country;
}

} // namespace

tfmHistory::tfmHistory(platform::Connection& connection, std::function<void()> beforeUndo,
                       std::function<void()> stockChanged, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_beforeUndo(std::move(beforeUndo)),
      m_stockChanged(std::move(stockChanged)) {
    setObjectName(QStringLiteral("fmHistory"));
    setWindowTitle(QCoreApplication::translate("chooser::tfmHistory", "History of uses"));
    auto* grid = new QGridLayout(this);

    auto* filters = new QHBoxLayout;
    auto* lblYear = new QLabel(QCoreApplication::translate("chooser::tfmHistory", "&Year:"), this);
    cbxYear = new QComboBox(this);
    cbxYear->setObjectName(QStringLiteral("cbxYear"));
    cbxYear->setAccessibleName(QCoreApplication::translate("chooser::tfmHistory", "year"));
    lblYear->setBuddy(cbxYear);
    auto* lblClass =
        new QLabel(QCoreApplication::translate("chooser::tfmHistory", "C&lass:"), this);
    cbxClass = new QComboBox(this);
    cbxClass->setObjectName(QStringLiteral("cbxClass"));
    cbxClass->setAccessibleName(QCoreApplication::translate("chooser::tfmHistory", "class"));
    lblClass->setBuddy(cbxClass);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    filters->addWidget(lblYear);
    filters->addWidget(cbxYear);
    filters->addSpacing(12);
    filters->addWidget(lblClass);
    filters->addWidget(cbxClass);
    filters->addStretch();
    filters->addWidget(lblCount);
    grid->addLayout(filters, 0, 0);

    lvUses = new QTableWidget(0, ColCount, this);
    lvUses->setObjectName(QStringLiteral("lvUses"));
    lvUses->setAccessibleName(QCoreApplication::translate("chooser::tfmHistory", "uses"));
    lvUses->setHorizontalHeaderLabels(
        {QCoreApplication::translate("chooser::tfmHistory", "Date and time"),
         QCoreApplication::translate("chooser::tfmHistory", "Class"),
         QCoreApplication::translate("chooser::tfmHistory", "Amount"),
         QCoreApplication::translate("chooser::tfmHistory", "Stamps"),
         QCoreApplication::translate("chooser::tfmHistory", "Face value"),
         QCoreApplication::translate("chooser::tfmHistory", "Note"),
         QCoreApplication::translate("chooser::tfmHistory", "Undone")});
    lvUses->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvUses->setSelectionMode(QAbstractItemView::SingleSelection);
    lvUses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table for the next widget instead of walking through its cells, which
    // the tab order set below needs.
    lvUses->setTabKeyNavigation(false);
    lvUses->verticalHeader()->hide();
    // The note, of any length, takes the room the others leave.
    lvUses->horizontalHeader()->setSectionResizeMode(ColNote, QHeaderView::Stretch);
    grid->addWidget(lvUses, 1, 0);

    auto* buttons = new QDialogButtonBox(this);
    btnUndo = buttons->addButton(QCoreApplication::translate("chooser::tfmHistory", "&Undo use"),
                                 QDialogButtonBox::ActionRole);
    btnUndo->setObjectName(QStringLiteral("btnUndo"));
    btnExport =
        buttons->addButton(QCoreApplication::translate("chooser::tfmHistory", "&Export CSV…"),
                           QDialogButtonBox::ActionRole);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = buttons->addButton(QDialogButtonBox::Close);
    btnClose->setText(QCoreApplication::translate("chooser::tfmHistory", "&Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in the list
    // could then set off one of them, such as Undo.
    for (QPushButton* b : {btnUndo, btnExport, btnClose})
        b->setAutoDefault(false);
    grid->addWidget(buttons, 2, 0);
    setTabOrder(cbxYear, cbxClass);
    setTabOrder(cbxClass, lvUses);
    setTabOrder(lvUses, btnUndo);
    setTabOrder(btnUndo, btnExport);
    setTabOrder(btnExport, btnClose);

    connect(btnUndo, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { btnUndoClick(); }); });
    connect(btnExport, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { btnExportClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Each filter reads the uses it shows.
    connect(cbxYear, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([&] { showUses(); }); });
    connect(cbxClass, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([&] { showUses(); }); });
    // Follows the current row rather than the selection, because selected() goes by the current
    // row.
    connect(lvUses->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionChanged(); });

    resize(860, 420);
    platform::rememberPlace(this, QStringLiteral("history"));
    // Needs all the widgets above. It does not run through platform::guarded here, so a database
    // error leaves the constructor and reaches the code opening the window.
    Refresh();
    lvUses->setFocus();
}

void tfmHistory::Refresh() {
    // Held by value, since showUses() empties m_shown and moves the current row to the top.
    const std::optional<StampUse> was = selected();
    const std::optional<StampUse> latest = latestUse(m_connection);
    m_latest = latest ? std::optional(latest->ID) : std::nullopt;
    fillFilters();
    showUses();
    // Found again by ID, not by row, because newer uses push the older ones down. When the use is
    // no longer listed, the first row stays current.
    if (was)
        selectUse(was->ID);
}

void tfmHistory::fillFilters() {
    // The choices are read before the boxes are cleared, to be looked up again in the new lists.
    const QVariant year = cbxYear->currentData(), cls = cbxClass->currentData();
    // Clearing and refilling would raise currentIndexChanged and run showUses() on half-filled
    // filters; Refresh() calls it once afterwards.
    const QSignalBlocker yearQuiet(cbxYear), classQuiet(cbxClass);
    cbxYear->clear();
    cbxYear->addItem(QCoreApplication::translate("chooser::tfmHistory", "All years"));
    for (const int y : ledgerYears(m_connection))
        cbxYear->addItem(QString::number(y), y);
    // findData() gives -1 for a year that is gone from the ledger; the maximum with 0 turns that
    // into "All years". The class box below does the same.
    cbxYear->setCurrentIndex(std::max(0, cbxYear->findData(year)));
    QStringList classes;
    for (const auto& [country, deductible] : ledgerClasses(m_connection))
        if (const QString key = classKey(country, deductible); !classes.contains(key))
            classes << key;
    // Sorts by country first and by the flag second: "0Canada", "1Canada", "0France". Comparing
    // the whole keys would put "0France" before "1Canada" and tear the classes of a country apart.
    std::sort(classes.begin(), classes.end(), [](const QString& a, const QString& b) {
        return a.mid(1) != b.mid(1) ? a.mid(1) < b.mid(1) : a < b;
    });
    cbxClass->clear();
    cbxClass->addItem(QCoreApplication::translate("chooser::tfmHistory", "All classes"));
    for (const QString& key : std::as_const(classes))
        cbxClass->addItem(className(key.mid(1), key.startsWith(u'1')), key);
    cbxClass->setCurrentIndex(std::max(0, cbxClass->findData(cls)));
}

void tfmHistory::showUses() {
    LedgerFilter filter;
    // "All years" was added without data, so its currentData() is invalid and the filter's year
    // keeps its default. "All classes" works the same way.
    if (const QVariant year = cbxYear->currentData(); year.isValid())
        filter.year = year.toInt();
    if (const QVariant cls = cbxClass->currentData(); cls.isValid()) {
        filter.country = cls.toString().mid(1);
        filter.deductible = cls.toString().startsWith(u'1');
    }
    m_shown.clear();
    forEachUse(m_connection, filter, LedgerOrder::NewestFirst,
               [&](const StampUse& use) { m_shown << use; });
    // Going down to 0 rows first discards the old cells and the current row, so no selection
    // carries over to a different use.
    lvUses->setRowCount(0);
    lvUses->setRowCount(int(m_shown.size()));
    for (int row = 0; row < m_shown.size(); ++row) {
        const StampUse& use = m_shown[row];
        // One text for each column, in the order of the enum, because the loop below takes them by
        // column number.
        const QStringList cells = {
            localTime(use).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            className(use.Country, use.Deductible),
            dollars(use.Amount),
            stampsWithSpentFirst(stampsText(use), use.SpentFirst),
            dollars(faceValue(use)),
            use.Note,
            use.Undone ? QCoreApplication::translate("chooser::tfmHistory", "undone") : QString()};
        for (int column = 0; column < ColCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == ColAmount || column == ColFace)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lvUses->setItem(row, column, item);
        }
    }
    for (int column = 0; column < ColCount; ++column)
        if (column != ColNote)
            lvUses->resizeColumnToContents(column);
    lblCount->setText(
        m_shown.size() == 1
            ? QCoreApplication::translate("chooser::tfmHistory", "1 use")
            : QCoreApplication::translate("chooser::tfmHistory", "%1 uses").arg(m_shown.size()));
    if (!m_shown.isEmpty())
        lvUses->setCurrentCell(0, 0);
    // An empty list sets no current cell, and the export button depends on m_shown rather than on
    // the row, so both buttons are set here whatever the table has signalled.
    selectionChanged();
}

std::optional<StampUse> tfmHistory::selected() const {
    const int row = lvUses->currentRow();
    // The row is -1 when nothing is current. The upper bound matters while showUses() runs:
    // m_shown is already refilled when the table still has its old rows.
    if (row < 0 || row >= m_shown.size())
        return std::nullopt;
    return m_shown[row];
}

// An ID that the current filters hide matches no row, and the current row stays where it is.
void tfmHistory::selectUse(std::int64_t id) {
    for (int row = 0; row < m_shown.size(); ++row)
        if (m_shown[row].ID == id)
            lvUses->setCurrentCell(row, 0);
}

void tfmHistory::setYear(std::optional<int> year) {
    // A changed index runs showUses() through the box's signal, just as a choice by the user does.
    // Null picks index 0, where fillFilters() puts "All years".
    cbxYear->setCurrentIndex(year ? cbxYear->findData(*year) : 0);
}

void tfmHistory::setClass(const std::optional<QString>& country, bool deductible) {
    // Without a country this picks "All classes", and `deductible` plays no part.
    cbxClass->setCurrentIndex(country ? cbxClass->findData(classKey(*country, deductible)) : 0);
}

// Compares with m_latest as the last Refresh() read it, which is cheap enough for every change of
// row but may be out of date; btnUndoClick() therefore asks the database again.
bool tfmHistory::CanUndoSelected() const {
    const std::optional<StampUse> use = selected();
    return use && m_latest && use->ID == *m_latest;
}

void tfmHistory::selectionChanged() {
    btnUndo->setEnabled(CanUndoSelected());
    btnExport->setEnabled(!m_shown.isEmpty());
}

void tfmHistory::btnUndoClick() {
    const std::optional<StampUse> use = selected();
    if (!use || !CanUndoSelected())
        return;
    // A use taken with others (a batch of letters) goes back with them: the
    // question names them all.
    const std::optional<StampUse> whole = latestUse(m_connection);
    // Both choices are locals that live to the end of the function, so the reference stays valid.
    // If another use has become the latest, the question names only the selected one, and the
    // check after it refuses the undo.
    const StampUse& asked = whole && whole->ID == use->ID ? *whole : *use;
    if (!platform::confirm(QCoreApplication::translate("chooser::tfmHistory", "Put back %1 (%2)?")
                               .arg(namedLine(asked), className(use->Country, use->Deductible)),
                           this))
        return;
    // Called only after the user agreed, and before the latest use is looked up again, so that
    // check also sees whatever the callback stored.
    if (m_beforeUndo)
        m_beforeUndo();
    // Another window or machine may have used stamps since the list was read.
    if (const std::optional<StampUse> latest = latestUse(m_connection);
        !latest || latest->ID != use->ID) {
        // Reread before the throw, so the list is already up to date when the user reads the
        // message.
        Refresh();
        throw platform::Error(QCoreApplication::translate(
            "chooser::tfmHistory", "Cannot undo that use: it is no longer the latest "
                                   "one; nothing changed"));
    }
    // Whatever happens, the list shows what is stored now.
    struct Reread {
        tfmHistory* self;
        // Runs when the function ends normally and also when undoUse() throws. The reread has its
        // own platform::guarded because an exception leaving a destructor ends the program.
        ~Reread() {
            platform::guarded([&] { self->Refresh(); });
        }
    } reread{this};
    // That use and no other: one made since the list was read is not put back unasked.
    undoUse(m_connection, use->ID);
    // Skipped when undoUse() throws, as the stock has not changed then. The list itself is reread
    // after this, when `reread` goes out of scope.
    if (m_stockChanged)
        m_stockChanged();
}

void tfmHistory::btnExportClick() {
    const QString folderKey = QStringLiteral("export");
    const QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("chooser::tfmHistory", "Export the uses shown"),
        QDir(platform::startFolder(folderKey)).filePath(QStringLiteral("ombrix-uses.csv")),
        QCoreApplication::translate("chooser::tfmHistory", "CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    // Remembered once a file is chosen and before it is written, so the next export starts in that
    // folder even if this one fails.
    platform::rememberFolder(folderKey, path);
    exportCsv(path);
}

// Exports m_shown as last read, without asking the database again: the file holds the uses that
// the filters let through, not the whole ledger.
void tfmHistory::exportCsv(const QString& path) const {
    // Written whole or not at all, and never over the database itself; the
    // file dialog has asked before a file there is replaced.
    platform::writeWholeFile(path, historyCsv(m_shown).toUtf8(),
                             platform::WholeFile::Existing::Replace, m_connection.files());
}

} // namespace chooser
