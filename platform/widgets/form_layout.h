// Loading a stored window layout: scaling it to the screen and placing it.
//
// A layout is stored at 120 pixels per inch. Geometry is scaled edge by edge
// (each edge rounded, so neighbouring controls stay flush), fonts are given
// by a dynamic property "fontHeight" (character height in stored pixels) on
// top of the family and weight the layout names, and list views may carry
// "itemHeight" (row height in stored pixels).
#pragma once

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace platform {

// The resolution layouts are stored at.
inline constexpr double kStoredPixelsPerInch = 120.0;

// A control that keeps measures of its own beyond its geometry and font.
class LayoutScalable {
public:
    virtual ~LayoutScalable() = default;
    virtual void scaleLayout(double factor) = 0;
};

// The factor from stored pixels to the screen's logical pixels (the primary
// screen's when `screen` is null).
double layoutScaleFactor(const QScreen* screen, double storedPixelsPerInch = kStoredPixelsPerInch);

// Scales one rectangle edge by edge.
QRect scaledRect(const QRect& rect, double factor);

// Scales the form's client size and every control below it, and gives each
// control the font its "fontHeight" asks for. Runs once, after the layout is read.
void scaleForm(QWidget* form, double factor);

// A character height in stored pixels as a point size (resolution-free).
double pointSizeForStoredPixels(int pixels);

// Where a window of `frameSize` goes: centred on `screen`, never above or left of it.
QPoint centredPosition(const QSize& frameSize, const QRect& screen);
// Moves a top-level window there, on its own screen (or the primary one).
void centreOnScreen(QWidget* window);

// The fonts stored layouts name, mapped to metric-compatible ones that are
// installed on free desktops. Call once before any window is created.
void installFontSubstitutes();

} // namespace platform
