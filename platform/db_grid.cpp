// DBGrid.
#include "db_grid.h"

#include "data_source.h"
#include "dataset.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace platform {

class DBGrid::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& = {}) const override { return 0; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
};
class DBGrid::Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
};

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_model(new Model(this)), m_delegate(new Delegate(this)) {
    setModel(m_model);
}
DBGrid::~DBGrid() = default;
void DBGrid::setDataSource(DataSource* dataSource) { m_dataSource = dataSource; }
void DBGrid::addColumn(const QString&, const QString&, int, Qt::Alignment) {}
void DBGrid::clearColumns() {}
int DBGrid::columnCountShown() const { return 0; }
QString DBGrid::columnField(int) const { return {}; }
void DBGrid::keyPressEvent(QKeyEvent* event) { QTableView::keyPressEvent(event); }
void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
}

} // namespace platform
