// The edges of a list's or a grid's frame on a screen scaled by a fraction.
#include "frame_edges.h"

#include <QFrame>
#include <QPainter>

#include <cmath>

namespace platform {

void paintFrameEdges(QFrame* frame) {
    const qreal ratio = frame->devicePixelRatio();
    if (ratio == std::floor(ratio) || frame->frameShape() != QFrame::StyledPanel ||
        frame->frameWidth() < 1)
        return;
    QPainter painter(frame);
    // The colour the Fusion style gives a styled frame.
    const QColor edge = frame->palette().color(QPalette::Window).darker(140).lighter(108);
    const int w = frame->width(), h = frame->height();
    painter.fillRect(QRect(0, 0, w, 1), edge);
    painter.fillRect(QRect(0, h - 1, w, 1), edge);
    painter.fillRect(QRect(0, 0, 1, h), edge);
    painter.fillRect(QRect(w - 1, 0, 1, h), edge);
}

} // namespace platform
