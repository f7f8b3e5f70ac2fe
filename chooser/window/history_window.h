// The history of uses in a window of its own: every use, newest first, with
// its date and time, class, amount, stamps, face value, note and whether it
// was undone; filters by year and by class; undo of the selected use when it
// is the one undo puts back; and the list shown exported as CSV.
//
// It reads the database when it opens, after each change it makes and when
// a filter changes, and only the uses the filters let through; the
// window that opened it is told before an undo (to post an edit in progress)
// and after it (to show the counts now stored).
#pragma once

#include "connection.h"
#include "ledger.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace chooser {

class tfmHistory : public QDialog {
    Q_OBJECT
public:
    tfmHistory(platform::Connection& connection, std::function<void()> beforeUndo,
               std::function<void()> stockChanged, QWidget* parent = nullptr);

    // Reads the uses again, keeping the filters and the selected use where it still shows.
    void Refresh();
    // The uses shown, in the order shown.
    const QList<StampUse>& shown() const { return m_shown; }
    // The selected use, if any.
    std::optional<StampUse> selected() const;
    void selectUse(std::int64_t id);
    // The filters: a year, and a class; nothing for every year or class.
    void setYear(std::optional<int> year);
    void setClass(const std::optional<QString>& country, bool deductible = false);
    // The selected use is the one undo puts back.
    bool CanUndoSelected() const;
    // Asks, then puts back the selected use.
    void btnUndoClick();
    // Asks for a file, then writes the uses shown to it.
    void btnExportClick();
    void exportCsv(const QString& path) const;

    QComboBox* cbxYear = nullptr;
    QComboBox* cbxClass = nullptr;
    QTableWidget* lvUses = nullptr;
    QPushButton* btnUndo = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblCount = nullptr;

private:
    void fillFilters();
    void showUses();
    void selectionChanged();

    platform::Connection& m_connection;
    std::function<void()> m_beforeUndo, m_stockChanged;
    QList<StampUse> m_shown;
    std::optional<std::int64_t> m_latest; // the use undo puts back
};

} // namespace chooser
