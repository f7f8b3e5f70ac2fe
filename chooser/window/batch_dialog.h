// The Batch dialog: the household lists letters (each a destination and
// weight, or an amount, with a count and a note), reads the plan that pays
// them together from the class's stock, and takes it off the stock as one
// use that one undo puts back.
//
// Nothing is taken before Take is pressed and its question answered; a plan
// is taken only as it was shown (a change to the letters or the options
// asks for Plan again).
#pragma once

#include "batch_file.h"
#include "batch_plan.h"
#include "postage_rates.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace platform {
class Connection;
}

namespace chooser {

class BatchDialog : public QDialog {
    Q_OBJECT
public:
    // Letters posted in the class's country, priced and paid on `on`.
    // `taken` runs once the plan is taken (the window shows the new counts).
    BatchDialog(platform::Connection& connection, const QString& country, bool deductible, QDate on,
                std::function<void()> taken, QWidget* parent = nullptr);

    // A new row: a letter of 30 g to the class's country.
    void addLetter();
    void removeLetter();
    // The rows of a batch file in place of those there; a file refused (by
    // its line) leaves them as they were.
    void openFile(const QString& path);
    // Reads the rows, prices and plans them, and shows the plan; a row that
    // is wrong is refused by its number, and nothing is planned.
    void plan();
    // Asks, then takes the plan shown off the stock.
    void take();

    // The rows' columns, in the batch file's order; Oversize is its Size.
    enum Column { To, Weight, Oversize, Booklet, Nonmachinable, Amount, Count, Note, Columns };

    QTableWidget* tblLetters = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnOpen = nullptr;
    QSpinBox* spinAtMost = nullptr;
    QCheckBox* ckbxSpendFirst = nullptr;
    QPushButton* btnPlan = nullptr;
    QPushButton* btnTake = nullptr;
    QPlainTextEdit* txtPlan = nullptr;

private:
    QList<BatchLine> readRows() const;
    void forgetPlan();

    platform::Connection& m_connection;
    QString m_country;
    bool m_deductible = false;
    QDate m_on;
    std::function<void()> m_taken;
    // The plan shown, with what it was made from.
    struct Shown {
        std::vector<BatchKind> kinds;
        std::vector<BatchLetter> letters;
        BatchPlan plan;
    };
    std::optional<Shown> m_shown;
};

} // namespace chooser
