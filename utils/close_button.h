// The shrinking close button: a push button with the open-door glyph that
// closes the window owning it, after shrinking it away step by step.
#pragma once

#include <QPointer>
#include <QPushButton>

#include <functional>

class QWidget;

namespace myutils {

// A click calls OnBeforeClose, switches the owner's AutoScroll off and, with
// ShrinkAway on, shrinks the owner by (ShrinkRate + 1) percent a step, centred
// on the primary screen, until its outer height is under 100 pixels; then it
// closes the owner. The owner must be a window; any other owner makes a click
// raise "Invalid class typecast" after OnBeforeClose has run.
//
// Each step waits, for a bounded time, until the window system has applied
// it (under an X11 window manager a resize takes effect later, not at the
// request), so that the height the loop tests is the window's real one.
//
// Two safety nets that a plain step loop lacks: a step that no longer makes
// the window lower ends the shrinking (a window held up by its frame or its
// size constraints still closes), and a click that arrives while a click is
// still being handled, as pending events are processed between the steps,
// does nothing.
class tMOXCloseBtn : public QPushButton {
    Q_OBJECT
    // Declared defaults of the properties, applied by ResetToDefaults.
    Q_CLASSINFO("default:ShrinkAway", "false")
    Q_CLASSINFO("default:ShrinkRate", "3")
    Q_PROPERTY(bool ShrinkAway READ ShrinkAway WRITE setShrinkAway DESIGNABLE true STORED true)
    Q_PROPERTY(int ShrinkRate READ ShrinkRate WRITE SetShrinkRate DESIGNABLE true STORED true)

public:
    // The owner is the parent, as when a stored window layout creates the
    // button on its window; setOwner names another.
    explicit tMOXCloseBtn(QWidget* parent = nullptr);

    void setOwner(QObject* owner) { m_owner = owner; }
    QObject* owner() const { return m_owner.data(); }

    bool ShrinkAway() const { return FShrinkAway; }
    void setShrinkAway(bool on) { FShrinkAway = on; }

    int ShrinkRate() const { return FShrinkRate; }
    // 1 to 99 becomes the rate; any other value keeps it and switches
    // ShrinkAway off.
    void SetShrinkRate(int rate);

    // Called first on every click, with the sender the click handler got.
    std::function<void(QObject* sender)> OnBeforeClose;

    // To be called once the stored layout holding the button has been read:
    // loads the glyph "MYCLOSEBUTTON". Raises "Resource MYCLOSEBUTTON not
    // found" when the program lacks it.
    void Loaded();

    // The click handler, bound to clicked() by the constructor.
    void CloseClick(QObject* sender);

    // Assigns, through their writers, the declared defaults of the ordinal
    // properties (integers, characters, Booleans, enumerations, flags), in the
    // order of their names with letter case ignored.
    void ResetToDefaults();

private:
    void applyDeclaredDefaults(const QMetaObject* type);

    QPointer<QObject> m_owner;
    bool FShrinkAway = false;
    int FShrinkRate = 0;
    bool m_clickRunning = false;
};

} // namespace myutils
