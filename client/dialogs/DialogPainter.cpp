/*
 * Composes a dialog's look back to front: the surface is cleared, the background goes on, then
 * each picture button over it. The overload that returns a surface only allocates one of the
 * template's size and leaves the drawing to the other. A picture that cannot be loaded is left out
 * and the rest is still drawn.
 */
#include "client/dialogs/DialogPainter.h"

#include "client/dialogs/DialogPictures.h"
#include "qel/graphics/Surface.h"

namespace {

constexpr int BACKGROUND_SOURCE = 418;

// The view borrows the picture's pixels and palette, so it must not outlive the picture.
PictureView viewOf(const LoadedPicture& p) {
    PictureView v;
    v.width = p.width;
    v.height = p.height;
    v.bytesPerLine = p.bytesPerLine;
    v.pixels = p.pixels.data();
    v.palette = p.hasPalette ? p.palette : nullptr;
    return v;
}

// The picture on a 16-bit surface of its own size (through its palette).
std::unique_ptr<Surface> surfaceOf(const LoadedPicture& p, const PixelFormat& format) {
    auto s = Surface::create(p.width, p.height, 16, format);
    if (s) s->drawPicture(viewOf(p), 0, 0);
    return s;
}

}  // namespace

PixelRect controlRect(const DialogTemplate& t, int id) {
    const ControlSpec* c = t.control(id);
    if (!c) return {};
    PixelRect r = dialogToPixels(baseUnits(t.font), c->x, c->y, c->width, c->height);
    if (const PictureButtonSpec* b = t.button(id); b && b->sized) {
        // The up picture sets the size even while the button is held, so the rectangle does not
        // change with a press. Without that picture the template's size stays.
        if (const LoadedPicture* p = dialogPicture(buttonPictureName(b->pair, false))) {
            r.width = p->width;
            r.height = p->height;
        }
    }
    return r;
}

std::unique_ptr<Surface> paintDialogFrame(const DialogFrame& dialog) {
    const DialogTemplate& t = dialog.dialogTemplate();
    auto out = Surface::create(t.widthPixels(), t.heightPixels(), 16);
    if (out) paintDialogFrame(dialog, *out);
    return out;
}

void paintDialogFrame(const DialogFrame& dialog, Surface& out) {
    const DialogTemplate& t = dialog.dialogTemplate();
    out.clipOff();
    out.setBackColor(0);
    out.clear();
    if (const LoadedPicture* bg = dialogPicture(std::to_string(t.background))) {
        if (t.stretched) {
            // The stretch reads from a Surface, so the picture is first drawn onto one in the
            // target's pixel format.
            if (auto src = surfaceOf(*bg, out.pixelFormat()))
                out.stretchCopy(*src, 0, 0, BACKGROUND_SOURCE, BACKGROUND_SOURCE, 0, 0, out.width(),
                                out.height());
        } else {
            out.drawPicture(viewOf(*bg), 0, 0);
        }
    }
    for (const PictureButtonSpec& b : t.buttons) {
        const LoadedPicture* p =
            dialogPicture(buttonPictureName(b.pair, dialog.control(b.controlId).pressed));
        const PixelRect r = controlRect(t, b.controlId);
        if (!p || r.width <= 0 || r.height <= 0) continue;
        // Takes edges, not sizes: x 10 and width 58 give a right edge of 68.
        out.setClipRect(r.x, r.y, r.x + r.width, r.y + r.height);
        out.drawPicture(viewOf(*p), r.x, r.y);
    }
    out.clipOff();
}
