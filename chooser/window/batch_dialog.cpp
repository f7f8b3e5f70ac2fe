// The Batch dialog, and the main window's way to it.
#include "batch_dialog.h"

#include "batch_use.h"
#include "confirm.h"
#include "connection.h"
#include "error.h"
#include "error_reporting.h"
#include "household_choice.h"
#include "letter_dialog.h"
#include "main_window.h"
#include "outside_text.h"
#include "purchase_suggestion.h"
#include "stamp_use.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace chooser {

namespace {

// Collects letters in a table, typed or read from a batch file, plans how one class's stock can
// pay them together, and takes the planned stamps off that stock. readRows() turns the table into
// batch lines for plan(), which keeps the plan and what it was made from in m_shown. take() works
// from m_shown alone and does not read the table again. Changes to the letters or the options end
// in forgetPlan(), which empties m_shown and disables the Take button, so a changed batch has to
// be planned anew.
QTableWidgetItem* checkItem(bool checked) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

BatchDialog::BatchDialog(platform::Connection& connection, const QString& country, bool deductible,
                         QDate on, std::function<void()> taken, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_country(country), m_deductible(deductible),
      m_on(on), m_taken(std::move(taken)) {
    setObjectName(QStringLiteral("BatchDialog"));
    setWindowTitle(tr("Batch of letters: %1").arg(className(country, deductible)));

    tblLetters = new QTableWidget(0, Columns, this);
    tblLetters->setObjectName(QStringLiteral("tblLetters"));
    tblLetters->setHorizontalHeaderLabels({tr("To"), tr("Weight"), tr("Oversize"), tr("Booklet"),
                                           tr("Nonmachinable"), tr("Amount"), tr("Count"),
                                           tr("Note")});
    tblLetters->horizontalHeader()->setStretchLastSection(true);
    tblLetters->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblLetters->setAccessibleName(tr("Letters"));
    auto* letters = new QLabel(tr("&Letters (a destination and weight, or an amount):"), this);
    letters->setBuddy(tblLetters);

    btnAdd = new QPushButton(tr("&Add letter"), this);
    btnRemove = new QPushButton(tr("&Remove letter"), this);
    btnOpen = new QPushButton(tr("&Open file…"), this);
    spinAtMost = new QSpinBox(this);
    // The range is set before the value, because QSpinBox clamps a value to the range in force,
    // which starts out as 0 to 99.
    spinAtMost->setRange(1, kMaxAtMost);
    // The household's stored limit goes before kLetterStampLimit; one outside the range is clamped
    // into it.
    spinAtMost->setValue(householdAtMost(connection).value_or(kLetterStampLimit));
    auto* atMost = new QLabel(tr("At &most, stamps a letter:"), this);
    atMost->setBuddy(spinAtMost);
    ckbxSpendFirst = new QCheckBox(tr("&Spend marked stamps first"), this);
    btnPlan = new QPushButton(tr("&Plan"), this);
    btnTake = new QPushButton(tr("&Take it off the stock"), this);
    // There is no plan yet. plan() enables the button once a plan pays at least one letter.
    btnTake->setEnabled(false);
    txtPlan = new QPlainTextEdit(this);
    txtPlan->setObjectName(QStringLiteral("txtPlan"));
    txtPlan->setReadOnly(true);
    txtPlan->setAccessibleName(tr("Plan"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(btnAdd);
    rowButtons->addWidget(btnRemove);
    rowButtons->addWidget(btnOpen);
    rowButtons->addStretch();
    rowButtons->addWidget(atMost);
    rowButtons->addWidget(spinAtMost);
    rowButtons->addWidget(ckbxSpendFirst);
    auto* planButtons = new QHBoxLayout;
    planButtons->addWidget(btnPlan);
    planButtons->addWidget(btnTake);
    planButtons->addStretch();
    planButtons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(letters);
    layout->addWidget(tblLetters, 2);
    layout->addLayout(rowButtons);
    layout->addWidget(txtPlan, 1);
    layout->addLayout(planButtons);
    resize(760, 520);

    // The handlers report trouble by throwing platform::Error, and Qt does not support exceptions
    // that leave a slot, so each click runs through platform::guarded.
    connect(btnAdd, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { addLetter(); }); });
    connect(btnRemove, &QPushButton::clicked, this,
            [this] { platform::guarded([&] { removeLetter(); }); });
    connect(btnOpen, &QPushButton::clicked, this, [this] {
        platform::guarded([&] {
            // An empty path means that the file dialog was cancelled; the letters then stay as
            // they are.
            const QString path =
                QFileDialog::getOpenFileName(this, tr("Open a batch of letters"), QString(),
                                             tr("CSV files (*.csv);;All files (*)"));
            if (!path.isEmpty())
                openFile(path);
        });
    });
    connect(btnPlan, &QPushButton::clicked, this, [this] { platform::guarded([&] { plan(); }); });
    connect(btnTake, &QPushButton::clicked, this, [this] { platform::guarded([&] { take(); }); });
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A plan is taken only as it was shown.
    connect(tblLetters, &QTableWidget::itemChanged, this, [this] { forgetPlan(); });
    connect(spinAtMost, &QSpinBox::valueChanged, this, [this] { forgetPlan(); });
    connect(ckbxSpendFirst, &QCheckBox::toggled, this, [this] { forgetPlan(); });
    // The dialog opens with one letter ready to edit. This has to follow the creation of the
    // widgets, since addLetter() fills tblLetters and, through forgetPlan(), touches btnTake.
    addLetter();
}

// Appends a row and gives every column an item, which openFile() relies on: it writes to item(row,
// column) without checking for null.
void BatchDialog::addLetter() {
    const int row = tblLetters->rowCount();
    tblLetters->insertRow(row);
    // Each setItem() would raise itemChanged and so drop the plan again; the signals are held back
    // and forgetPlan() is called once at the end.
    const QSignalBlocker quiet(tblLetters);
    tblLetters->setItem(row, To, new QTableWidgetItem(m_country));
    tblLetters->setItem(row, Weight, new QTableWidgetItem(QStringLiteral("30 g")));
    tblLetters->setItem(row, Oversize, checkItem(false));
    tblLetters->setItem(row, Booklet, checkItem(true));
    tblLetters->setItem(row, Nonmachinable, checkItem(false));
    tblLetters->setItem(row, Amount, new QTableWidgetItem);
    tblLetters->setItem(row, Count, new QTableWidgetItem(QStringLiteral("1")));
    tblLetters->setItem(row, Note, new QTableWidgetItem);
    // The new row becomes the current one, so it is also the row that Remove letter would take
    // away next.
    tblLetters->setCurrentCell(row, Count);
    forgetPlan();
}

void BatchDialog::openFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(tr("%1: %2").arg(path, file.errorString()));
    QList<BatchLine> lines;
    try {
        lines = readBatch(file);
    } catch (const platform::Error& e) {
        // The path goes in front of the reader's message, so the user sees which file was refused
        // as well as why.
        throw platform::Error(tr("%1: %2").arg(path, e.message()));
    }
    // The old rows go only now that the whole file has been read: a failure to open or to read it
    // has thrown before this line.
    tblLetters->setRowCount(0);
    for (const BatchLine& line : lines) {
        addLetter();
        const int row = tblLetters->rowCount() - 1;
        // The blocker inside addLetter() ended when it returned, so replacing its default texts
        // and ticks needs one of its own.
        const QSignalBlocker quiet(tblLetters);
        const auto set = [&](int column, const QString& text) {
            tblLetters->item(row, column)->setText(text);
        };
        const auto tick = [&](int column, bool checked) {
            tblLetters->item(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        };
        set(To, line.letter ? line.letter->to : QString());
        set(Weight, line.letter ? line.letter->weight.toString() : QString());
        tick(Oversize, line.letter && line.letter->item == rates::Item::Oversize);
        // A line paid by amount has no letter and gets the tick that a new row has. It does no
        // harm there, as readRows() leaves Booklet empty while To and Weight are both empty.
        tick(Booklet, !line.letter || line.letter->booklet);
        tick(Nonmachinable, line.letter && line.letter->nonmachinable);
        set(Amount, line.amount ? line.amount->toString(2) : QString());
        set(Count, QString::number(line.count));
        set(Note, line.note);
    }
    // Without any lines the loop would not reach addLetter(), and removing rows raises no
    // itemChanged, so the old plan is dropped here in any case.
    forgetPlan();
}

void BatchDialog::removeLetter() {
    // currentRow() is -1 when no cell is current, as in an empty table.
    const int row = tblLetters->currentRow();
    if (row < 0)
        return;
    tblLetters->removeRow(row);
    // Removing a row raises no itemChanged, so the plan that still counts this letter has to be
    // dropped by hand.
    forgetPlan();
}

// Rebuilds each row as the cells of a batch file's line and lets readBatchLine() judge it. The
// cells must therefore stand in the order of batchColumns().
QList<BatchLine> BatchDialog::readRows() const {
    const QStringList columns = batchColumns();
    QList<BatchLine> lines;
    for (int row = 0; row < tblLetters->rowCount(); ++row) {
        auto text = [&](int column) {
            const QTableWidgetItem* item = tblLetters->item(row, column);
            return item ? item->text().trimmed() : QString();
        };
        auto checked = [&](int column) {
            const QTableWidgetItem* item = tblLetters->item(row, column);
            return item && item->checkState() == Qt::Checked;
        };
        // A row with only an amount, say 1.50, passes empty cells for size, booklet and
        // nonmachinable, although its Booklet box is ticked by default. As soon as To or Weight is
        // filled in, the two boxes pass "true" or "false".
        const bool letter = !text(To).isEmpty() || !text(Weight).isEmpty();
        QList<inventory::CsvCell> cells;
        for (const QString& cell :
             {text(To), text(Weight),
              letter && checked(Oversize) ? QStringLiteral("oversize") : QString(),
              letter ? QString::fromLatin1(checked(Booklet) ? "true" : "false") : QString(),
              letter ? QString::fromLatin1(checked(Nonmachinable) ? "true" : "false") : QString(),
              text(Amount), text(Count),
              // The note as typed: the file's reading takes off what a
              // spreadsheet's cell adds.
              platform::spreadsheetCell(text(Note))})
            cells << inventory::CsvCell{cell, false};
        // Rows count from 0 here but from 1 for the user, so the first letter is reported as 1.
        lines << readBatchLine(row + 1, columns, cells);
    }
    if (lines.isEmpty())
        throw platform::Error(tr("The batch lists no letters: add one first."));
    return lines;
}

void BatchDialog::plan() {
    // Dropped before anything can throw: when a row is refused or the pricing fails, no earlier
    // plan is left to take.
    forgetPlan();
    const QList<BatchLine> lines = readRows();
    Shown shown;
    // The prices and the kinds on hand are both asked for the same day, m_on, so a rate change
    // cannot fall between them.
    shown.letters = priceBatch(windowRates(m_connection), lines, m_country, m_on);
    shown.kinds = batchKinds(m_connection, m_country, m_deductible, m_on);
    BatchOptions options;
    options.atMost = spinAtMost->value();
    options.spendFirst = ckbxSpendFirst->isChecked();
    shown.plan = planBatch(shown.kinds, shown.letters, options);
    // A note's control characters are shown by their codes, never run.
    QStringList text;
    for (const QString& line : planText(shown.plan, shown.kinds, shown.letters, lines))
        text << platform::terminalText(line);
    txtPlan->setPlainText(text.join(u'\n'));
    // A plan that pays no letter is still shown, but there is nothing in it to take.
    btnTake->setEnabled(shown.plan.lettersPaid > 0);
    // Comes last because it moves `shown` away; the text and the button above still read from it.
    m_shown = std::move(shown);
}

void BatchDialog::take() {
    if (!m_shown)
        return;
    // Built from the stored plan, not from the table, and held by value, because m_shown is
    // emptied before the uses are taken.
    const std::vector<StampUse> uses =
        batchUses(m_shown->plan, m_shown->kinds, m_shown->letters, m_country, m_deductible);
    QString question =
        tr("Take the stamps of %1 off the stock of %2?")
            .arg(letterCount(m_shown->plan.lettersPaid), className(m_country, m_deductible));
    if (!m_shown->plan.unpaid.empty())
        question += u' ' + tr("%1 stay unpaid.").arg(letterCount(m_shown->plan.lettersUnpaid()));
    if (!platform::confirm(question, this))
        return;
    // Copied now for the closing message, as forgetPlan() destroys the plan it comes from.
    const std::int64_t paid = m_shown->plan.lettersPaid;
    // Whatever happens, a plan is not taken twice.
    forgetPlan();
    takeBatch(m_connection, uses, m_on);
    txtPlan->appendPlainText(tr("Took the stamps of %1 off the stock; Undo use (Ctrl+Z) in the "
                                "main window puts the whole batch back.")
                                 .arg(letterCount(paid)));
    // Reached only when takeBatch() did not throw. The callback may be empty, and calling an empty
    // std::function throws.
    if (m_taken)
        m_taken();
}

// Leaves the text in txtPlan alone: the last plan stays readable, and take() appends its message
// to it after calling this.
void BatchDialog::forgetPlan() {
    m_shown.reset();
    btnTake->setEnabled(false);
}

// The main window's way to the dialog: Ctrl+B, and the list's menu.
void tfmOmbrix::addBatchAction() {
    auto* batch = new QAction(QCoreApplication::translate("chooser::tfmOmbrix", "&Batch…"), this);
    batch->setObjectName(QStringLiteral("actBatch"));
    batch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    batch->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action belongs to a widget, so the window gets the action
    // itself, whatever menu may show it.
    addAction(batch);
    connect(batch, &QAction::triggered, this, [this] {
        platform::guarded([&] {
            // A count typed into the grid is in the stock the plan pays from.
            if (m_qStamps->Active()) {
                m_qStamps->UpdateRecord();
                m_qStamps->CheckBrowseMode();
            }
            BatchDialog dialog(
                m_store->cnHousehold, FCountry, Deductible(), QDate::currentDate(),
                [this] { stockChanged(); }, this);
            dialog.exec();
        });
    });
}

} // namespace chooser
