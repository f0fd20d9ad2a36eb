/*
 * Fits a widget to a shape's size and splits a colour value into 8-bit channels, using the pixel
 * format of the current graphics system. Without a system the channels are all 0.
 */
#include "qel/graphics/widgets/WidgetDrawing.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/Surface.h"

void adoptShapeSize(QEL_Widget& widget, QEL_BaseShape* shape) {
    int w = shape->getWidth(), h = shape->getHeight();
    if (w == widget.getWidth() && h == widget.getHeight()) {
        widget.requestRedraw();
        return;
    }
    widget.requestRelayout();
    widget.setSize(w, h);
}

namespace {
// Fills the low bits by repeating the channel's own: with adjust 3, 16 becomes 128 | 4 = 132.
// Narrow channels need more rounds: with adjust 5, 5 becomes 160 | 20 | 2 = 182.
int widen(uint32_t value, int mask, int pos, int adjust) {
    int v = static_cast<int>((value >> pos) & static_cast<uint32_t>(mask));
    int bits = 8 - adjust;
    // A step of 0 would keep the loop below from ending.
    if (bits <= 0) return 0;
    int c = v << adjust;
    for (int shift = bits; shift < 8; shift += bits) c |= (v << adjust) >> shift;
    return c & 0xFF;
}
}  // namespace

void colorChannels(const QEL_Color& color, int& red, int& green, int& blue) {
    red = green = blue = 0;
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    Surface* s = gs->getCurrentDC();
    uint32_t v = color.getValue();
    // On an 8-bit surface the value is split as 0xRRGGBB, without the masks.
    if (s && s->bitsPerPixel() == 8) {
        red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
        return;
    }
    const PixelFormat& f = gs->getPixelFormat();
    red = widen(v, f.redMask, f.redPos, f.redAdjust);
    green = widen(v, f.greenMask, f.greenPos, f.greenAdjust);
    blue = widen(v, f.blueMask, f.bluePos, f.blueAdjust);
}
