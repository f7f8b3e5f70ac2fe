// RadioGroup: a framed group of radio buttons laid out in columns.
//
// Items[ItemIndex] is the text of the selected button. `Click` is raised when
// the user selects another button (mouse, keyboard, access key or an assistive
// tool's toggle action), never when
// the selected one is clicked again and never when ItemIndex is set by code,
// so loading a stored selection raises nothing.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace platform {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE setColumns)

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    const QStringList& Items() const { return m_items; }
    void setItems(const QStringList& items);
    // -1 when no button is selected.
    int ItemIndex() const { return m_index; }
    void setItemIndex(int index);
    int Columns() const { return m_columns; }
    void setColumns(int columns);

    QRadioButton* button(int index) const;

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void arrange();
    void userSelected(int index);

    QStringList m_items;
    QList<QRadioButton*> m_buttons;
    QButtonGroup* m_group;
    int m_index = -1;
    int m_columns = 1;
    bool m_settingByCode = false;
};

} // namespace platform
