// DBGrid: a data-aware grid over a DataSource.
//
// It shows only the columns it is given, edits cells in place and follows the
// set's current row both ways: moving to another row posts the row being
// edited. Keys: Tab moves between cells and Ctrl+Tab to the next control,
// Insert starts a new row and Down on the last row appends one, each opening
// in the first column; moving between the cells of a row posts nothing. A key
// on a cell that takes no input does nothing (no type-ahead). Ctrl+Delete
// deletes the current row after "Delete record?", Escape drops the row's
// changes. A value a column refuses stays in its cell and is refused again on
// Post until it is corrected or the changes are cancelled, its editor open
// again on it while the grid has the focus. When the grid loses
// the focus to another control of its window, a new row nobody typed into is
// dropped; typed text is handed to the row, not posted. The vertical header is
// the row indicator. A cell's text too long for its column is cut short as
// fitCellText() says, and shown whole in the cell's tip.
#pragma once

#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <functional>

class QFontMetrics;
class QLabel;

namespace platform {

// What a cell `width` pixels wide shows of `text`: all of it where it fits;
// otherwise cut short on the right with an ellipsis, except that a closing
// part in brackets (a value: "Global Forever ($1.70)") stays whole where the
// rest leaves room for a letter and the ellipsis before it.
QString fitCellText(const QString& text, const QFontMetrics& metrics, int width);

class DataSource;
class DataSet;

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    DataSource* dataSource() const { return m_dataSource.data(); }
    void setDataSource(DataSource* dataSource);

    // Adds a shown column: the set's field, its title, its width in pixels and
    // the alignment of its cells and title.
    void addColumn(const QString& field, const QString& title, int width, Qt::Alignment alignment);
    void clearColumns();
    int columnCountShown() const;
    QString columnField(int column) const;

    // A note inside the grid's frame, below its rows, where a stored layout
    // keeps the grid's own geometry; none while empty. Wrapped to the grid's
    // width on up to kFootnoteLines lines, cut short with an ellipsis beyond
    // them, whole in its tip and in the grid's accessible description. It
    // never takes the room of the first two rows: a grid too short for them
    // and a line of it shows fewer lines of it, or none.
    static constexpr int kFootnoteLines = 3;
    void setFootnote(const QString& text);
    QString footnote() const;
    // What a cell shows beyond its text and alignment (a colour, a tooltip,
    // an accessible description), asked for each such role of a cell by its
    // row and field: an invalid value leaves the role to the grid. Its owner
    // calls refreshCells() when its answers change.
    using CellRole = std::function<QVariant(int row, const QString& field, int role)>;
    void setCellRole(CellRole hook);
    // The hook set, for a second owner that answers for other cells.
    const CellRole& cellRole() const { return m_cellRole; }
    void refreshCells();
    // The text a cell shows as its column's width and the style leave room
    // for it (see fitCellText()).
    QString shownText(const QModelIndex& index) const;

protected:
    bool event(QEvent* event) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

public:
    // No type-ahead: a key on a cell that takes no input changes nothing,
    // where the view would move to a row whose text begins with it, and the
    // next key would edit that row.
    void keyboardSearch(const QString& search) override;

private:
    void fitRowHeight();
    void fitIndicatorWidth();
    class Model;
    class Delegate;
    void attach();
    void followDataSet();
    void onFocusChanged(QWidget* old, QWidget* now);
    void handOverTypedText();
    void handOverEditor();
    void openNewRowAtStart();
    void reopenRefusedCell();
    DataSet* set() const;

    QPointer<DataSource> m_dataSource;
    QPointer<DataSet> m_attached;
    Model* m_model;
    Delegate* m_delegate;
    bool m_syncing = false;
    QLabel* m_footnote = nullptr;
    QString m_footnoteText;
    bool m_placingFootnote = false;
    // A move to another row was refused and the view went back to the row.
    bool m_wentBack = false;
    CellRole m_cellRole;
};

} // namespace platform
