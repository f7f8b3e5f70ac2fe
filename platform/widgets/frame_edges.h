// The edges of a list's or a grid's frame on a screen scaled by a fraction.
#pragma once

class QFrame;

namespace platform {

// The style draws a styled frame as a one-pixel line centred on the control's
// outermost logical pixel. On a screen scaled by a fraction such as 1.5 a
// control may start between two device pixels: the line's left and top halves
// then fall on a device pixel outside the control and are clipped away, and
// the right and bottom ones on the pixel the viewport shares with the frame,
// which paints over them. To be called at the end of the frame's own paint
// event: at such a scale it fills the frame's outermost logical pixel on every
// side, which covers at least one whole device pixel inside the control and
// none of the viewport's. At a whole-number scale it does nothing.
void paintFrameEdges(QFrame* frame);

} // namespace platform
