// Loading a stored window layout: scaling it to the screen and placing it.
#include "form_layout.h"

#include "scale_by.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

int scaled(int value, double factor) {
    return int(std::lround(value * factor));
}

// Rows of one fixed height, as the stored layout gives them.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_height);
        return size;
    }

private:
    int m_height;
};

void applyStoredFont(QWidget* w) {
    const QVariant height = w->property("fontHeight");
    if (!height.isValid())
        return;
    QFont font = w->font();
    font.setPointSizeF(pointSizeForStoredPixels(height.toInt()));
    w->setFont(font);
}

void applyItemHeight(QWidget* w, double factor) {
    const QVariant height = w->property("itemHeight");
    if (!height.isValid())
        return;
    // A control of ours with rows of its own scales them itself (LayoutScalable).
    const int pixels = std::max(1, scaled(height.toInt(), factor));
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        view->setItemDelegate(new FixedRowDelegate(pixels, view));
}

} // namespace

double layoutScaleFactor(const QScreen* screen, double storedPixelsPerInch) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || storedPixelsPerInch <= 0)
        return 1.0;
    return screen->logicalDotsPerInch() / storedPixelsPerInch;
}

QRect scaledRect(const QRect& rect, double factor) {
    const int left = scaled(rect.x(), factor);
    const int top = scaled(rect.y(), factor);
    const int right = scaled(rect.x() + rect.width(), factor);
    const int bottom = scaled(rect.y() + rect.height(), factor);
    return QRect(left, top, right - left, bottom - top);
}

double pointSizeForStoredPixels(int pixels) {
    return pixels * 72.0 / kStoredPixelsPerInch;
}

void scaleForm(QWidget* form, double factor) {
    // The form's own font first: controls without a font of their own inherit it.
    applyStoredFont(form);
    for (QWidget* w : form->findChildren<QWidget*>())
        if (!w->isWindow()) {
            applyStoredFont(w);
            applyItemHeight(w, factor);
        }
    // Only the form's own controls are placed by the layout; what lies inside
    // a control (a grid's viewport, a spin edit's text field) its control lays out.
    const QList<QWidget*> controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls)
        if (!w->isWindow())
            w->setGeometry(scaledRect(w->geometry(), factor));
    // Measures of their own after the geometry, which some controls follow.
    for (QWidget* w : controls)
        if (auto* s = dynamic_cast<LayoutScalable*>(w))
            s->scaleLayout(factor);
    const QSize client = form->size();
    form->resize(scaled(client.width(), factor), scaled(client.height(), factor));
}

QPoint centredPosition(const QSize& frameSize, const QRect& screen) {
    return QPoint(screen.x() + std::max(0, (screen.width() - frameSize.width()) / 2),
                  screen.y() + std::max(0, (screen.height() - frameSize.height()) / 2));
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is known once the window system has put it round the window;
    // until then the client size serves.
    moveOuterTo(window, centredPosition(outerSize(window), screen->geometry()));
}

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

} // namespace platform
