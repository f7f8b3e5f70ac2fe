// DBNavigator.
#include "db_navigator.h"

#include "data_source.h"
#include "dataset.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace platform {

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    for (auto& b : m_buttons) {
        b = new QToolButton(this);
        layout->addWidget(b);
    }
}
void DBNavigator::setDataSource(DataSource* dataSource) { m_dataSource = dataSource; }
QAbstractButton* DBNavigator::button(Button which) const { return m_buttons[std::size_t(which)]; }
void DBNavigator::BtnClick(Button) {}

} // namespace platform
