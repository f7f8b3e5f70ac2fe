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
#include <QLineEdit>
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

// Each control by its own name: the function is named as the control is.
#define OMBRIX_CONTROL(Type, name)                                                                 \
    inline Type* name(const QWidget& window) {                                                     \
        return named<Type>(window, #name);                                                         \
    }

OMBRIX_CONTROL(myutils::tMOXCloseBtn, btnClose)
OMBRIX_CONTROL(QPushButton, btnGo)
OMBRIX_CONTROL(platform::ListBox, lbxSolutions)
OMBRIX_CONTROL(platform::DBGrid, dbgridStamps)
OMBRIX_CONTROL(QCheckBox, ckbxDeductible)
OMBRIX_CONTROL(platform::DBEdit, dbeditComment)
OMBRIX_CONTROL(QPushButton, btnLevels)
OMBRIX_CONTROL(QPushButton, btnShoppingList)
OMBRIX_CONTROL(platform::DBNavigator, navStamps)
OMBRIX_CONTROL(platform::SpinEdit, spinPostageNeeded)
OMBRIX_CONTROL(platform::RadioGroup, rgCountry)
OMBRIX_CONTROL(QCheckBox, ckbxVerbose)
OMBRIX_CONTROL(QPushButton, btnUse)
OMBRIX_CONTROL(QPushButton, btnHistory)
OMBRIX_CONTROL(QPushButton, btnLetter)
OMBRIX_CONTROL(QCheckBox, ckbxSpendFirst)
OMBRIX_CONTROL(QLineEdit, editAtMost)

#undef OMBRIX_CONTROL

} // namespace controls
