// For the suites that drive the main window: its controls, found by the
// names the stored layout gives them (the window keeps its form to itself).
// Header only, for the suites that link the window.
#pragma once

#include "close_button.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_navigator.h"
#include "list_box.h"
#include "radio_group.h"
#include "spin_edit.h"

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

namespace controls {

// A control the layout does not hold ends the suite: every check after it
// would read nothing.
template <class Control> Control* named(const QWidget& window, const char* name) {
    auto* found = window.findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("the window has no control %s", name);
    return found;
}

inline myutils::tMOXCloseBtn* btnClose(const QWidget& w) {
    return named<myutils::tMOXCloseBtn>(w, "btnClose");
}
inline QPushButton* btnGo(const QWidget& w) {
    return named<QPushButton>(w, "btnGo");
}
inline platform::ListBox* lbxSolutions(const QWidget& w) {
    return named<platform::ListBox>(w, "lbxSolutions");
}
inline platform::DBGrid* dbgridStamps(const QWidget& w) {
    return named<platform::DBGrid>(w, "dbgridStamps");
}
inline QCheckBox* ckbxDeductible(const QWidget& w) {
    return named<QCheckBox>(w, "ckbxDeductible");
}
inline platform::DBEdit* dbeditComment(const QWidget& w) {
    return named<platform::DBEdit>(w, "dbeditComment");
}
inline QPushButton* btnLevels(const QWidget& w) {
    return named<QPushButton>(w, "btnLevels");
}
inline QPushButton* btnShoppingList(const QWidget& w) {
    return named<QPushButton>(w, "btnShoppingList");
}
inline platform::DBNavigator* navStamps(const QWidget& w) {
    return named<platform::DBNavigator>(w, "navStamps");
}
inline platform::SpinEdit* spinPostageNeeded(const QWidget& w) {
    return named<platform::SpinEdit>(w, "spinPostageNeeded");
}
inline platform::RadioGroup* rgCountry(const QWidget& w) {
    return named<platform::RadioGroup>(w, "rgCountry");
}
inline QCheckBox* ckbxVerbose(const QWidget& w) {
    return named<QCheckBox>(w, "ckbxVerbose");
}
inline QPushButton* btnUse(const QWidget& w) {
    return named<QPushButton>(w, "btnUse");
}
inline QPushButton* btnHistory(const QWidget& w) {
    return named<QPushButton>(w, "btnHistory");
}
inline QPushButton* btnLetter(const QWidget& w) {
    return named<QPushButton>(w, "btnLetter");
}

} // namespace controls
