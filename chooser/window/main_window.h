// The main window: the inventory of one stamp class in the grid, the
// navigator and the comment box, and the postage search run from Go into the
// solutions list.
//
// Its controls come from the stored layout resources/main_window.ui and are
// its own: a helper gets what it needs of them handed in. Its components (the
// connection, the statements, the live stamp list and its data source) are
// made here, in their stored order, and the connection opens while the window
// is created. The window's own code is its handlers.
#pragma once

#include "busy_events.h"
#include "data_source.h"
#include "dataset.h"
#include "form.h"
#include "search_host.h"
#include "search_record.h"
#include "stamp_store.h"
#include "stamp_use.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

class QAction;

namespace Ui {
class tfmOmbrix;
}

namespace chooser {

class OperationRates;
class StockWindowParts;
class ChoiceWindowParts;

class tfmOmbrix : public platform::Form, public SearchHost {
    Q_OBJECT
public:
    // Builds the window from its layout and connects to the alias "Household".
    // Throws the connection's error when it cannot open; no window is left then.
    explicit tfmOmbrix(QWidget* parent = nullptr);
    ~tfmOmbrix() override;

    // The components that are not controls.
    StampStore& store() { return *m_store; }
    platform::DataSource* dataStamps() const { return m_dataStamps.get(); }
    platform::DataSet* qStamps() const { return m_qStamps.get(); }

    // Handlers.
    void qStampsNewRecord(platform::DataSet& DataSet);
    void btnGoClick(QObject* Sender);
    void FormShow(QObject* Sender);
    void UIChanged(QObject* Sender);
    // The letter dialog: its postage goes into "postage needed".
    void btnLetterClick(QObject* Sender);

    // Using the stamps of the selected line, and putting the latest use back.
    void btnUseClick(QObject* Sender);
    void undoLatestUse();
    // Ctrl+Z: the kind deleted last, when that came after the latest use;
    // otherwise the latest use.
    void undo();
    // The selected line is a combination that can be used.
    bool canUseSelected() const;
    QAction* actUndoUse() const { return m_undoUse; }
    // The history of uses, in a window of its own.
    void btnHistoryClick(QObject* Sender);

    void RefreshStamps();
    void FindSolutions();
    // The grid on the stock as stored now, on the same kind as before (F5,
    // and a change made elsewhere once no edit is in progress).
    void showStoredStock();

    // What the search reads and writes.
    double PostageNeededValue() const override;
    QString Country() const override { return FCountry; }
    bool Deductible() const override;
    bool Verbose() const override;
    void ClearSolutions() override;
    int AddSolution(const QString& line) override;
    void SelectSolution(int index) override;
    void RepaintSolutions() override;
    int AtMost() const override;
    bool SpendFirst() const override;
    // Keeps the window answering while the search runs; true once the user
    // has asked it to stop (Esc, Stop, closing the window).
    bool StopRequested() override;
    // A search is running.
    bool searching() const { return m_busy != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls of the stored layout, the window's alone: what other
    // classes need of them they are handed or told through a signal.
    std::unique_ptr<Ui::tfmOmbrix> m_ui;

    // The constructor's steps, in the order it takes them: a new control's
    // or key's wiring goes into the step of its concern.
    void makeStampList();
    void makeStockParts();
    void addHandlers();
    void connectKeyboard();
    void placeWindow();
    void connectSolutions();
    void addShortcuts();
    void connectHousehold();
    void followChangesElsewhere();
    // An action of the whole window, under its shortcut.
    QAction* addWindowAction(const QString& text, const QKeySequence& key);

    // The list's menu at a point of its viewport; a pointed menu is about the
    // line under the point, the menu key's about the selected line.
    void showSolutionsMenu(const QPoint& at, bool pointed = true);
    // What input given during a search does: Esc, Alt+S and the Stop button
    // stop it; the close button stops it and then closes; the rest waits.
    platform::BusyEvents::Verdict judgeSearchInput(QWindow* window, const QInputEvent& event);
    // After a use or an undo: the grid shows the counts now stored, and the
    // lines, found on the stock before, go.
    void stockChanged();
    void stockChanged(OperationRates& rates);
    // RefreshStamps on the rates of the operation that asks for it.
    void showStock(OperationRates& rates);
    // The Batch dialog's action (batch_dialog.cpp).
    void addBatchAction();
    // Under the solutions list, until the next use, undo, delete, search or
    // class change: what the use took and the key that puts it back.
    void showUseStatus(const StampUse& use);
    void clearUseStatus();
    QString m_useStatus;
    // Once, as the window closes (before the close button shrinks it).
    void savePlace();
    bool m_placeSaved = false;

    // In the stored order; destroyed in reverse, the live list before the connection.
    std::unique_ptr<StampStore> m_store;
    std::unique_ptr<platform::DataSource> m_dataStamps;
    std::unique_ptr<platform::DataSet> m_qStamps;

    QString FCountry;

    // The last search's class and amount and its result lines' kinds (the
    // class on show may have changed since).
    SearchRecord m_searched;
    QAction* m_undoUse = nullptr;

    // Right after a use or a delete, Ctrl+Z is the window's undo wherever the
    // focus is; any other key or click gives it back to the focus.
    void armUndo();
    void disarmUndo();
    bool undoKeyFilter(QObject* watched, QEvent* event);
    std::unique_ptr<class EventHook> m_undoKeys;
    bool m_undoArmed = false;
    QSize m_layoutMinimum;
    std::optional<StampKind> m_deleting, m_deleted;

    // Following changes made elsewhere: asked every kFollowMs; a change seen
    // while a row is being edited waits for the edit to end.
    void followChanges();
    void showKind(const std::optional<platform::Currency>& denomination);
    QTimer m_follow;
    bool m_storedChanged = false;

    // Rate stamps (P, Forever...) of the class on show: the grid names each
    // by its stamp and today's value; a stamp's name typed as a new row's
    // denomination makes the row that stamp's kind when the row is posted.
    // The labels and the notice under the grid on one reading of the rates.
    void showRateKinds(OperationRates& rates);
    void showRateNotice(OperationRates& rates);
    bool takeRateStampName(int column, const QString& text);
    std::optional<QVariant> postNewRateKind(platform::DataSet& row);
    std::map<qlonglong, QString> m_rateLabels, m_rateNames;
    // The stamp named in the new row, and how its cell shows it.
    QString m_newRateStamp, m_newRateLabel;
    // RefreshStamps is opening the grid's rows.
    bool m_openingStock = false;
    // What the first use by this program added to the household's rates,
    // said under the grid for the session.
    QString m_ratesAdded;

    // While a search runs.
    platform::BusyEvents* m_busy = nullptr;
    bool m_closeAfterSearch = false;
    bool m_dropStopRelease = false;
    QElapsedTimer m_lastRepaint;

    // Stock levels, the shopping list and what to buy (shopping_window.h).
    StockWindowParts* m_stockParts = nullptr;
    // The cap, the spend-first box and the grid's marks (household_choice_window.h).
    ChoiceWindowParts* m_choiceParts = nullptr;
};

} // namespace chooser
