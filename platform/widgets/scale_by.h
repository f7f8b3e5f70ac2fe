// Scaling and placing a whole window: what a window does when it is told to
// grow or shrink by a ratio (ScaleBy), to centre itself on the primary screen,
// and its AutoScroll state, which decides whether scaling resizes the window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;
class QWindow;

namespace platform {

// numerator * value / denominator rounded to the nearest integer, halves away
// from zero. Raises "Division by zero" for a denominator of 0.
int mulDiv(int value, int numerator, int denominator);

// Scales the window by numerator/denominator, each result rounded as mulDiv:
// - its client area's width and height, unless its AutoScroll is on; the frame
//   keeps its size and the frame's top-left corner stays where it is;
// - every control's left, top, right and bottom edge within its parent; a
//   control that a layout places follows its layout instead;
// - every font size: the window's own and every control's that it sets itself
//   (pixel sizes as pixels, point sizes as points; no font gets smaller than 1,
//   the smallest size a font can have).
// Controls are the window's child widgets that are not windows themselves, and
// the controls inside plain containers (QWidget, QFrame, QGroupBox and widgets
// with a layout). The parts of Qt's compound widgets (a view's viewport and
// scroll bars, a spin box's editor) are not controls: their widget places them.
// Size constraints of the window hold as for any resize.
void ScaleBy(QWidget* window, int numerator, int denominator);

// Places the window so that its outer size (client area and frame) is centred
// on the full area of the primary screen, its work area ignored: left and top
// are (screen size - window size) / 2, truncated toward zero, so a window
// larger than the screen starts before the screen's left or top edge.
void centreOnPrimaryScreen(QWidget* window);

// The window's size with its frame (caption bar and borders).
QSize outerSize(const QWidget* window);
// Moves a window so that its outer top left, frame included, is at `position`,
// by the frame the window system reports now (see outerSize()).
void moveOuterTo(QWidget* window, QPoint position);

// While a window's AutoScroll is on, scaling leaves its client area alone and
// only the controls and fonts change. A window that never set it has it off.
bool autoScroll(const QWidget* window);
void setAutoScroll(QWidget* window, bool on);

// What the window system has reported of a window's place and size since it
// was made. On X11 a resize or move is a request: the window manager applies
// it later, and until it has, the window's own geometry is only what was
// asked for, while the reports of earlier requests are still on their way and
// set the window back to their older sizes as they arrive. A caller that reads
// the window's size after a request settles first.
class WindowSystemGeometry : public QObject {
public:
    explicit WindowSystemGeometry(QWidget* window);
    WindowSystemGeometry(const WindowSystemGeometry&) = delete;
    WindowSystemGeometry& operator=(const WindowSystemGeometry&) = delete;

    // The window's geometry as last asked for (client area, in the window's
    // coordinates of its screen); take it right after the requests.
    QRect requested() const;
    // Handles events until the window system has reported `wanted`, or until
    // `timeoutMs` have passed (a window manager may refuse a size); true when
    // it was reported. A platform that applies requests at once reports at once.
    bool settle(const QRect& wanted, int timeoutMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_window;
    QRect m_reported;
};

} // namespace platform
