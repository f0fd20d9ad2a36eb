/*
 * Owns an off-screen surface and lends it to the graphics system as its drawing target.
 * beginAccess swaps the surface in and remembers the one it replaced; endAccess puts that one
 * back, so the two must bracket any drawing done through the system. putPixel and copyTo work on
 * the surface directly and need no access. Without a graphics system of the right type there is no
 * surface, and these methods do nothing.
 */
#include "qel/graphics/QEL_Bitmap.h"

#include <algorithm>

#include "qel/graphics/Consistency.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/Surface.h"

MGL_Bitmap::MGL_Bitmap(int width, int height) : width_(width), height_(height) {
    owner_ = dynamic_cast<MGL_GraphicsSystem*>(currentGraphicsSystem());
    if (!owner_) return;
    Surface* cur = owner_->getCurrentDC();
    int bits = cur ? cur->bitsPerPixel() : 16;
    PixelFormat pf = cur ? cur->pixelFormat() : owner_->getPixelFormat();
    surface_ = Surface::create(width, height, bits, pf);
    if (!surface_) kitFatalError("Unable to create bitmap_dc in memory!");
    const MGL_Color* black = owner_->getBlack();
    Surface* previous = owner_->makeSurfaceCurrent(surface_.get());
    surface_->setColor(black ? black->getValue() : 0);
    surface_->fillRect(0, 0, width, height);
    owner_->makeSurfaceCurrent(previous);
}

MGL_Bitmap::~MGL_Bitmap() {
    // Ends an open access while surface_ still exists, so the owner is not left pointing at a
    // destroyed surface.
    endAccess();
}

void MGL_Bitmap::beginAccess() {
    // A nested begin is ignored; otherwise ownerSurface_ would be overwritten with this bitmap's
    // own surface.
    if (!surface_ || !owner_ || accessing_) return;
    ownerSurface_ = owner_->makeSurfaceCurrent(surface_.get());
    accessing_ = true;
}

void MGL_Bitmap::putPixel(int x, int y, const QEL_Color& color) {
    if (!surface_) return;
    surface_->setColor(color.getValue());
    surface_->putPixel(x, y);
}

void MGL_Bitmap::endAccess() {
    if (!surface_ || !owner_ || !accessing_) return;
    owner_->makeSurfaceCurrent(ownerSurface_);
    accessing_ = false;
}

void MGL_Bitmap::copyTo(QEL_Bitmap* other) {
    auto* o = dynamic_cast<MGL_Bitmap*>(other);
    if (!surface_ || !o || !o->surface_) return;
    o->surface_->blockCopy(*surface_, 0, 0, std::min(width_, o->width_), std::min(height_, o->height_), 0, 0);
}
