// RadioGroup: a framed group of radio buttons laid out in columns.
#include "radio_group.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <algorithm>

namespace platform {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), m_group(new QButtonGroup(this)) {
    m_group->setExclusive(true);
    // Whatever checks a button is the user's doing (mouse, Space, arrow keys,
    // access key, or an assistive tool's toggle action, which checks it without
    // a click), except ItemIndex set by code, which marks itself.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked && !m_settingByCode)
            userSelected(index);
    });
}

void RadioGroup::setItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void RadioGroup::setItemIndex(int index) {
    const QScopedValueRollback<bool> byCode(m_settingByCode, true);
    if (m_buttons.isEmpty()) {
        // A stored layout may give the selection before the items; it applies once they come.
        m_index = std::max(-1, index);
        return;
    }
    if (index < 0 || index >= int(m_buttons.size())) {
        index = -1;
        // An exclusive group keeps one button checked; lift that to clear them all.
        m_group->setExclusive(false);
        for (QRadioButton* b : m_buttons)
            b->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_buttons[index]->setChecked(true);
    }
    m_index = index;
}

void RadioGroup::setColumns(int columns) {
    m_columns = std::max(1, columns);
    arrange();
}

QRadioButton* RadioGroup::button(int index) const {
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[index] : nullptr;
}

void RadioGroup::userSelected(int index) {
    if (index == m_index)
        return;
    m_index = index;
    emit Click();
}

void RadioGroup::rebuild() {
    const int keep = m_index;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < int(m_items.size()); ++i) {
        auto* b = new QRadioButton(m_items[i], this);
        m_group->addButton(b, i);
        m_buttons << b;
        b->setVisible(true);
    }
    m_index = -1;
    setItemIndex(keep);
    arrange();
}

void RadioGroup::arrange() {
    if (m_buttons.isEmpty())
        return;
    const QRect inner = contentsRect().adjusted(4, 0, -2, 0);
    const int count = int(m_buttons.size());
    const int rows = (count + m_columns - 1) / m_columns;
    const int columnWidth = inner.width() / m_columns;
    const int rowHeight = inner.height() / rows;
    for (int i = 0; i < count; ++i) {
        QRadioButton* b = m_buttons[i];
        // Items fill the first column top to bottom, then the next.
        const int column = i / rows, row = i % rows;
        const int height = std::min(rowHeight, b->sizeHint().height());
        b->setGeometry(inner.x() + column * columnWidth,
                       inner.y() + row * rowHeight + (rowHeight - height) / 2, columnWidth, height);
    }
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrange();
}

void RadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrange();
}

} // namespace platform
