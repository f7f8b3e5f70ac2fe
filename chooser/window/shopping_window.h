// The main window's part in stock levels and buying: the grid marks a kind
// below its minimum (the count's cell coloured, with a tooltip and an
// accessible description), Levels sets the current kind's minimum and wanted
// count in a small dialog, Shopping list shows the household's list, class by
// class as the tool prints each, to copy or print, and after a search that cannot pay exactly a
// note under the solutions list says what to buy. The lines of the list stay exactly the search's.
#pragma once

#include "currency.h"
#include "search_host.h"
#include "search_record.h"
#include "stamp_use.h"
#include "stock_levels.h"

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QObject>
#include <QVariant>

class QDialogButtonBox;
class QPrinter;
class QPushButton;
class QPlainTextEdit;
class QSpinBox;

namespace platform {
class DataSet;
}

namespace chooser {

class StampStore;

// The levels of one kind: its minimum and wanted count, or none.
class LevelsDialog : public QDialog {
    Q_OBJECT
public:
    LevelsDialog(const StockKind& kind, const QString& className, QWidget* parent = nullptr);

    std::int32_t minimum() const;
    std::int32_t wanted() const;
    // "No levels" was chosen: the kind's levels go.
    bool cleared() const { return m_cleared; }

    QSpinBox* minimumBox() const { return m_minimum; }
    QSpinBox* wantedBox() const { return m_wanted; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QSpinBox* m_minimum;
    QSpinBox* m_wanted;
    QDialogButtonBox* m_buttons;
    bool m_cleared = false;
};

// The household's shopping list: each class's lines as the tool prints them,
// the classes kept (and the one on show) one after another, a blank line
// between them.
QStringList householdShoppingLines(platform::Connection& connection, const QString& shownCountry,
                                   bool shownDeductible, const QDateTime& now);

// The shopping list, to read, copy and print.
class ShoppingListDialog : public QDialog {
    Q_OBJECT
public:
    ShoppingListDialog(const QStringList& lines, QWidget* parent = nullptr);
    QPlainTextEdit* text() const { return m_text; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* printButton() const { return m_print; }
    // What Print prints, on a printer already set up.
    void print(QPrinter& printer) const;

private:
    QPlainTextEdit* m_text;
    QPushButton* m_copy = nullptr;
    QPushButton* m_print = nullptr;
};

// Handed what it works on rather than the window itself: the window keeps its
// controls, and shows what these parts say through their signals.
class StockWindowParts : public QObject {
    Q_OBJECT
public:
    // `window` owns the parts and parents their dialogs; `stamps` is the
    // grid's live list of the class `shown` names.
    StockWindowParts(QWidget& window, StampStore& store, platform::DataSet& stamps,
                     const SearchHost& shown);

    // Handlers of Levels and Shopping list.
    void btnLevelsClick();
    void btnShoppingListClick();
    // After a search that ran to its end, and when its lines go.
    void searchEnded(const SearchRecord& record);
    void solutionsCleared();
    // The levels of the class on show, read again.
    void reloadLevels();
    // A kind deleted in the grid takes its levels with it, and a kind put
    // back by Ctrl+Z gets them again.
    void kindDeleted();
    void kindRestored(const StampKind& kind);

    // The count cell of a kind below its minimum: its colours, tooltip and
    // accessible description, for the grid's cell role.
    QVariant cellRole(int row, const QString& field, int role) const;

    // Opened by the handlers, while they wait for an answer (tests and the
    // keyboard reach it through the application's active window as well).
    QDialog* openDialog() const { return m_open; }

signals:
    // The levels read again: the grid's cells are to be painted anew.
    void levelsChanged();
    // What to say under the solutions list (empty: nothing).
    void noteChanged(const QString& note);

private:
    QWidget& m_window;
    StampStore& m_store;
    platform::DataSet& m_stamps;
    const SearchHost& m_shown;
    // The levels of the class on show, by denomination.
    QMap<platform::Currency, StockKind> m_levels;
    QDialog* m_open = nullptr;
    std::optional<std::pair<std::int32_t, std::int32_t>> m_deletedLevels;
};

} // namespace chooser
