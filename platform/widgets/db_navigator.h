// DBNavigator: a bar of eight buttons that moves through and edits a DataSet.
//
// first, prior, next, last, insert, delete, post, cancel; each is enabled only
// while its action applies to the set, all disabled while the set is closed.
// Delete asks "Delete record?" first. The buttons take no focus, so a grid
// cell being edited keeps its text when one is clicked.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

class QAbstractButton;

namespace platform {

class DataSource;
class DataSet;

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Post, Cancel };
    static constexpr int ButtonCount = 8;

    explicit DBNavigator(QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_dataSource.data(); }
    void setDataSource(DataSource* dataSource);
    QAbstractButton* button(Button which) const;

    // Does what the button does (the confirmation of delete included).
    void BtnClick(Button which);

private:
    void attach();
    void updateButtons();
    DataSet* set() const;

    QPointer<DataSource> m_dataSource;
    QPointer<DataSet> m_attached;
    std::array<QAbstractButton*, ButtonCount> m_buttons{};
};

} // namespace platform
