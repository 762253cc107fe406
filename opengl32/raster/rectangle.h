// The rectangle road: quads that are axis-aligned rectangles in window
// space, filled whole (GlContext.fillRectangle).
#pragma once

#include "core/glcontext.h"

extern "C" {
// The rectangle fill of the validated state (the chain's pick in gc->chain),
// or null when the state has none.
GlRectangleProc GLPROC __glPickRectangleFill(GlContext* gc);
}
