// The main window's part in the household's own choice: the field "at most N
// stamps" (the household's cap, read when the window opens and stored when
// it is changed), the "spend first" check box, and the grid's mark of each
// kind spent first (a dot in its denomination's cell, with a tip and an
// accessible description), set and taken away from the grid's menu or by
// Ctrl+M on the current kind.
#pragma once

#include <QObject>
#include <QSet>
#include <QVariant>

class QAction;
class QCheckBox;
class QLineEdit;

namespace platform {
class DataSet;
class DBGrid;
} // namespace platform

namespace chooser {

class StampStore;

class ChoiceWindowParts : public QObject {
    Q_OBJECT
public:
    // `window` owns the parts; `stamps` is the grid's live list, `atMost` and
    // `spendFirst` the layout's field and box.
    ChoiceWindowParts(QWidget& window, StampStore& store, platform::DataSet& stamps,
                      platform::DBGrid& grid, QLineEdit& atMost, QCheckBox& spendFirst);

    // What the search reads: the cap in the field (0 for none) and the box.
    int atMost() const { return m_atMost; }
    bool spendFirst() const;
    // Takes the field's text as the household's cap; refuses text that is
    // none, with the range, and puts the cap before it back. Run by Go
    // before the search, and when the field loses the focus.
    void commitAtMost();

    // Marks the current kind to be spent first, or takes its mark away.
    void toggleSpendFirst();
    QAction* actSpendFirst() const { return m_toggle; }
    // The marks of the class on show, and the household's cap, read again
    // (with the grid's rows: a class change, F5, a change made elsewhere).
    void reloadMarks();

private:
    QVariant cellRole(int row, const QString& field, int role) const;
    void showAtMost();

    QWidget& m_window;
    StampStore& m_store;
    platform::DataSet& m_stamps;
    platform::DBGrid& m_grid;
    QLineEdit& m_atMostEdit;
    QCheckBox& m_spendFirstBox;
    int m_atMost = 0;
    QSet<int> m_marked;
    QAction* m_toggle = nullptr;
};

} // namespace chooser
