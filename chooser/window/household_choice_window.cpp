// The household's cap and spend-first marks in the main window.
#include "household_choice_window.h"

#include "at_most_text.h"
#include "data_source.h"
#include "dataset.h"
#include "db_grid.h"
#include "error.h"
#include "error_reporting.h"
#include "household_choice.h"
#include "stamp_store.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace chooser {

namespace {

// A dot a marked kind's denomination carries, in a colour that reads on the
// grid's white and on its selection.
QPixmap markDot(int size) {
    QPixmap dot(size, size);
    dot.fill(Qt::transparent);
    QPainter paint(&dot);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(QPen(QColor(120, 60, 0), 1));
    paint.setBrush(QColor(230, 140, 20));
    paint.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    return dot;
}

} // namespace

ChoiceWindowParts::ChoiceWindowParts(QWidget& window, StampStore& store, platform::DataSet& stamps,
                                     platform::DBGrid& stampsGrid, QLineEdit& atMost,
                                     QCheckBox& spendFirst)
    : QObject(&window), m_window(window), m_store(store), m_stamps(stamps), m_grid(stampsGrid),
      m_atMostEdit(atMost), m_spendFirstBox(spendFirst) {
    try {
        m_atMost = HouseholdAtMost(m_store.cnHousehold);
    } catch (const platform::Error&) {
        // No cap where the setting cannot be read; the grid's statement says why.
        m_atMost = 0;
    }
    showAtMost();
    connect(&m_atMostEdit, &QLineEdit::editingFinished, this, [this] {
        // A window that is closing says nothing more: what it cannot take goes.
        if (!m_window.isVisible()) {
            showAtMost();
            return;
        }
        platform::guarded([&] { commitAtMost(); });
    });

    // The grid's other cells keep the hook they had.
    platform::DBGrid* grid = &m_grid;
    grid->setCellRole([this, before = grid->cellRole()](int row, const QString& field, int role) {
        if (QVariant mine = cellRole(row, field, role); mine.isValid())
            return mine;
        return before ? before(row, field, role) : QVariant();
    });
    connect(&m_stamps, &platform::DataSet::rowsReset, this, [this] { reloadMarks(); });
    reloadMarks();

    m_toggle = new QAction(QCoreApplication::translate("chooser::tfmOmbrix", "&Spend first"), grid);
    m_toggle->setCheckable(true);
    m_toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // The grid's key, also while a cell's editor has the focus.
    m_toggle->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->addAction(m_toggle);
    connect(m_toggle, &QAction::triggered, this,
            [this] { platform::guarded([&] { toggleSpendFirst(); }); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        // The kind under the pointer is the one the menu is about.
        if (const QModelIndex cell = grid->indexAt(at); cell.isValid())
            grid->setCurrentIndex(cell);
        platform::DataSet& stamps = m_stamps;
        const int row = stamps.currentIndex();
        m_toggle->setEnabled(stamps.Active() && !stamps.IsEmpty());
        m_toggle->setChecked(row >= 0 && row < stamps.RecordCount() &&
                             m_marked.contains(stamps.keyAt(row).toInt()));
        QMenu menu(grid);
        menu.addAction(m_toggle);
        menu.exec(grid->viewport()->mapToGlobal(at));
        m_toggle->setEnabled(true);
    });
}

bool ChoiceWindowParts::spendFirst() const {
    return m_spendFirstBox.isChecked();
}

void ChoiceWindowParts::showAtMost() {
    m_atMostEdit.setText(m_atMost > 0 ? QString::number(m_atMost) : QString());
}

void ChoiceWindowParts::commitAtMost() {
    const QString text = m_atMostEdit.text();
    const std::optional<int> atMost = readAtMost(text);
    if (!atMost) {
        showAtMost();
        throw platform::Error(atMostRefusal(text));
    }
    if (*atMost == m_atMost) {
        showAtMost();
        return;
    }
    try {
        SetHouseholdAtMost(m_store.cnHousehold, *atMost);
    } catch (const platform::Error&) {
        showAtMost();
        throw;
    }
    m_atMost = *atMost;
    showAtMost();
}

void ChoiceWindowParts::toggleSpendFirst() {
    platform::DataSet& stamps = m_stamps;
    if (!stamps.Active() || stamps.IsEmpty())
        return;
    // A change typed into the grid goes to the table first, as moving to
    // another row would post it; a new row gets its key so.
    stamps.UpdateRecord();
    stamps.CheckBrowseMode();
    const int row = stamps.currentIndex();
    if (row < 0 || row >= stamps.RecordCount())
        return;
    const int id = stamps.keyAt(row).toInt();
    SetSpendFirst(m_store.cnHousehold, id, !m_marked.contains(id));
    reloadMarks();
}

void ChoiceWindowParts::reloadMarks() {
    m_marked.clear();
    if (m_stamps.Active()) {
        try {
            m_marked = SpendFirstKinds(m_store.cnHousehold);
            // The cap another machine of the household set, unless one is
            // being typed here.
            if (!m_atMostEdit.hasFocus()) {
                m_atMost = HouseholdAtMost(m_store.cnHousehold);
                showAtMost();
            }
        } catch (const platform::Error&) {
            // The grid's own statement reports what is wrong with the table.
        }
    }
    m_grid.refreshCells();
}

QVariant ChoiceWindowParts::cellRole(int row, const QString& field, int role) const {
    if (field != u"Denomination" || m_marked.isEmpty())
        return {};
    if (role != Qt::DecorationRole && role != Qt::ToolTipRole &&
        role != Qt::AccessibleDescriptionRole)
        return {};
    platform::DataSet& stamps = m_stamps;
    if (row < 0 || row >= stamps.RecordCount() || !m_marked.contains(stamps.keyAt(row).toInt()))
        return {};
    switch (role) {
    case Qt::DecorationRole: {
        static const QPixmap dot = markDot(9);
        return dot;
    }
    case Qt::ToolTipRole:
        return QCoreApplication::translate("chooser::tfmOmbrix",
                                           "Spend first: a search with spend first checked "
                                           "takes these stamps before others (Ctrl+M)");
    default:
        return QCoreApplication::translate("chooser::tfmOmbrix", "spend first");
    }
}

} // namespace chooser
