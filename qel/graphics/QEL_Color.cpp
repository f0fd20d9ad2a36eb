/*
 * Converts between channel values and the single number a colour stores, whose layout depends on
 * the current surface. At 8 bits per pixel it is red, green and blue in one byte each; otherwise
 * the system's pixel format decides. The layout is chosen anew on each call, so a value must be
 * read back under the same kind of surface that packed it.
 */
#include "qel/graphics/QEL_Color.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/NamedColors.h"
#include "qel/graphics/Surface.h"

namespace {
bool currentIs8Bit(GraphicsSystem& gs) {
    Surface* s = gs.getCurrentDC();
    return s && s->bitsPerPixel() == 8;
}
}  // namespace

uint32_t MGL_Color::pack(int red, int green, int blue) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return 0;
    if (currentIs8Bit(*gs))
        return static_cast<uint32_t>(red) * 65536u + static_cast<uint32_t>(green) * 256u +
               static_cast<uint32_t>(blue);
    // In 5-6-5 format 255, 128, 0 packs to 0xFC00 and unpacks as 248, 128, 0, because the dropped
    // low bits return as zeros.
    return gs->getPixelFormat().pack(red, green, blue);
}

MGL_Color::MGL_Color(int red, int green, int blue) : QEL_Color(pack(red, green, blue)) {}

MGL_Color::MGL_Color(const char* name) {
    if (!currentGraphicsSystem()) return;
    int r, g, b;
    namedColors().lookup(name, r, g, b);
    value_ = pack(r, g, b);
}

void MGL_Color::toRGB(uint8_t& red, uint8_t& green, uint8_t& blue) const {
    GraphicsSystem* gs = currentGraphicsSystem();
    // The outputs stay untouched here, so callers should initialise them.
    if (!gs) return;
    if (currentIs8Bit(*gs)) {
        red = static_cast<uint8_t>(value_ >> 16), green = static_cast<uint8_t>(value_ >> 8),
        blue = static_cast<uint8_t>(value_);
        return;
    }
    int r, g, b;
    gs->getPixelFormat().unpack(value_, r, g, b);
    red = static_cast<uint8_t>(r), green = static_cast<uint8_t>(g), blue = static_cast<uint8_t>(b);
}

void MGL_Color::setAsColor() const {
    if (GraphicsSystem* gs = currentGraphicsSystem()) gs->setColor(*this);
}
