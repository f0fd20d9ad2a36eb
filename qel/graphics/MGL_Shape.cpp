/*
 * Keeps a palette picture and draws it, opaque or with one colour left out, in one of two forms.
 * load puts 8-bit pixels and a palette into bitmap_; encodeRunLength can then turn them into rows_
 * and words_, display pixels read back from the scratch surface, and give the 8-bit pixels up.
 * compressed_ tells the drawing and query methods which form to use. The transparent colour is
 * held as a palette index and as a display value; drawing compares the display value, so it must
 * be worked out from the palette before runs are built.
 */
#include "qel/graphics/MGL_Shape.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/Consistency.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/PalettePool.h"
#include "qel/graphics/PictureFile.h"
#include "qel/graphics/Surface.h"

namespace {
// Raised by both constructors and lowered by the destructor, without locking.
int live = 0;

// The view borrows the pixel and palette pointers, so the bitmap must stay alive and unchanged
// while the view is in use.
PictureView viewOf(const ShapeBitmap& b) {
    PictureView v;
    v.width = b.width, v.height = b.height, v.bytesPerLine = b.bytesPerLine;
    v.pixels = b.pixels ? b.pixels->data() : nullptr;
    v.palette = b.palette;
    return v;
}

// A private surface at least w × h, kept between calls (staging for scaled and transparent
// copies that must not depend on another window's scratch size).
Surface* stagingSurface(int slot, int w, int h) {
    // Two slots, because drawRunLengthScaled needs its unscaled rows and its stretched result at
    // the same time. Pixels of earlier calls stay in them, so a caller must overwrite the area it
    // is going to read.
    static std::unique_ptr<Surface> surfaces[2];
    std::unique_ptr<Surface>& s = surfaces[slot];
    // Neither side shrinks on a remake: a 100 × 20 surface asked for 50 × 40 becomes 100 × 40, so
    // alternating requests soon stop allocating.
    if (!s || s->width() < w || s->height() < h)
        s = Surface::create(std::max(w, s ? s->width() : 1), std::max(h, s ? s->height() : 1), 16);
    if (s) s->clipOff();
    return s.get();
}
}  // namespace

int MGL_Shape::liveCount() {
    return live;
}

MGL_Shape::MGL_Shape() {
    ++live;
}

MGL_Shape::MGL_Shape(const MGL_Shape& other) : QEL_Shape(other) {
    ++live;
    // A shape converted by encodeRunLength has dropped its picture and fails this check. It must
    // come before the lines that dereference other.bitmap_.
    if (!other.bitmap_) consistencyFailure("copy of a shape without a picture");
    width_ = other.width_, height_ = other.height_;
    opaque_ = other.opaque_;
    transparentIndex_ = other.transparentIndex_;
    bitmap_ = std::make_unique<ShapeBitmap>();
    const ShapeBitmap& o = *other.bitmap_;
    bitmap_->width = o.width, bitmap_->height = o.height, bitmap_->bitsPerPixel = o.bitsPerPixel;
    bitmap_->bytesPerLine = o.bytesPerLine, bitmap_->pixels = o.pixels, bitmap_->palette = o.palette;
    if (o.pixelFormat) bitmap_->pixelFormat = std::make_unique<PixelFormat>(*o.pixelFormat);
}

// The runs drawSpans keeps between calls, together with the inputs they were made from. Palette
// and pixels are compared by address, not by content, so a change must come with a new pointer to
// cause a rebuild.
struct MGL_Shape::SpanForm {
    const PaletteEntry* palette = nullptr;
    uint32_t key = 0;
    const void* pixels = nullptr;
    int width = 0, height = 0;
    uint32_t format = 0;
    std::vector<int> rowStart;  // height + 1 indexes into runs
    std::vector<int> runs;      // (first column, count, first word) per run
    std::vector<uint16_t> words;
};

// Built from the keyed copy's own first step (the picture drawn onto the scratch surface), so
// the runs hold exactly the pixels the keyed copy would write.
bool MGL_Shape::drawSpans(Surface& surface, int x, int y) {
    GraphicsSystem* gs = currentGraphicsSystem();
    Surface* scratch = gs ? gs->getScratchDC() : nullptr;
    // False means nothing was drawn and draw must take its two-step copy instead. The stored words
    // are 16-bit display pixels, so both surfaces need that depth.
    if (surface.bitsPerPixel() != 16 || !scratch || scratch->bitsPerPixel() != 16 || !bitmap_ ||
        !bitmap_->pixels)
        return false;
    uint32_t key = transparentColor_.getValue();
    const PixelFormat& f = surface.pixelFormat();
    // The three channel positions packed into one number for comparing: red at bit 11, green at 5
    // and blue at 0 give 11 + 5 × 256 = 1291.
    uint32_t format = static_cast<uint32_t>(f.redPos | f.greenPos << 8 | f.bluePos << 16);
    SpanForm* sp = spans_.get();
    if (!sp || sp->palette != bitmap_->palette || sp->key != key || sp->pixels != bitmap_->pixels.get() ||
        sp->width != width_ || sp->height != height_ || sp->format != format) {
        // The runs are read back from the scratch surface, so the picture must fit on it whole.
        if (width_ > scratch->width() || height_ > scratch->height()) return false;
        spans_ = std::make_unique<SpanForm>();
        sp = spans_.get();
        sp->palette = bitmap_->palette, sp->key = key, sp->pixels = bitmap_->pixels.get();
        sp->width = width_, sp->height = height_, sp->format = format;
        scratch->drawPicture(viewOf(*bitmap_), 0, 0);
        // rowStart counts ints in runs, not runs, which is why the drawing loop steps by 3.
        sp->rowStart.reserve(static_cast<size_t>(height_) + 1);
        for (int r = 0; r < height_; ++r) {
            sp->rowStart.push_back(static_cast<int>(sp->runs.size()));
            const uint16_t* row = scratch->row16(r);
            // With K as the key, a row K 5 6 K 7 gives the runs (1, 2, 0) and (4, 1, 2) and the
            // words 5 6 7, if it is the first row.
            for (int c = 0; c < width_;) {
                // The test is on converted colours, so a pixel with another palette index that
                // converts to the same display value as the key is left out too.
                if (row[c] == key) {
                    ++c;
                    continue;
                }
                int start = c;
                while (c < width_ && row[c] != key) ++c;
                sp->runs.insert(sp->runs.end(), {start, c - start, static_cast<int>(sp->words.size())});
                sp->words.insert(sp->words.end(), row + start, row + c);
            }
        }
        // The closing entry lets the last row find its end at rowStart[r + 1] like the others.
        sp->rowStart.push_back(static_cast<int>(sp->runs.size()));
    }
    int left, top, right, bottom;
    surface.getClipRect(left, top, right, bottom);
    // Limits the rows to the clip rectangle, whose bottom is exclusive. With y = -3, top = 0 and
    // height 10, drawing starts at picture row 3.
    int r0 = std::max(0, top - y), r1 = std::min(height_, bottom - y);
    for (int r = r0; r < r1; ++r) {
        uint16_t* dst = surface.row16(y + r);
        for (int k = sp->rowStart[static_cast<size_t>(r)]; k < sp->rowStart[static_cast<size_t>(r) + 1];
             k += 3) {
            int from = x + sp->runs[static_cast<size_t>(k)], n = sp->runs[static_cast<size_t>(k) + 1];
            const uint16_t* src = sp->words.data() + sp->runs[static_cast<size_t>(k) + 2];
            // Clips the run to the columns left to right - 1. A run from 10 with 8 words, clipped
            // to 12 and 15, copies 3 words starting at its third.
            int a = std::max(from, left), b = std::min(from + n, right);
            if (a < b) std::memcpy(dst + a, src + (a - from), static_cast<size_t>(b - a) * 2);
        }
    }
    // True even if clipping left nothing to copy, so that draw does not go on to the slower copy.
    return true;
}

MGL_Shape::~MGL_Shape() {
    // Called while the shape still has its picture and size.
    announceGone();
    --live;
    releasePixels();
}

void MGL_Shape::releasePixels() {
    if (bitmap_) {
        bitmap_.reset();
    }
    // A run-length shape still needs its size for drawing, so it survives here. encodeRunLength
    // relies on this when it drops the 8-bit picture.
    if (!compressed_) width_ = height_ = 0;
}

void MGL_Shape::makeEmpty() {
    releasePixels();
    compressed_ = 0;
    holes_ = 0;
    rows_.clear();
    words_.clear();
    rowsInUse_ = 0;
    // releasePixels ran while compressed_ could still be set and may have kept the size, so it is
    // cleared again here.
    width_ = height_ = 0;
}

// Returns false so that a reader can report, empty the shape and fail in a single return
// statement.
bool MGL_Shape::refuse(const char* why) {
    diagOut("Shape record refused - %s\n", why);
    makeEmpty();
    return false;
}

// Turns the transparent palette index into the display value that drawing compares with. It must
// run again whenever the palette or the index changes.
void MGL_Shape::applyTransparencyRule() {
    GraphicsSystem* gs = currentGraphicsSystem();
    PaletteEntry* pal = bitmap_ ? bitmap_->palette : nullptr;
    if (gs && pal) {
        if (transparentIndex_ >= 0 && transparentIndex_ <= 255) {
            const PaletteEntry& e = pal[transparentIndex_];
            transparentColor_.setValue(gs->getPixelFormat().pack(e.red, e.green, e.blue));
        } else {
            // An index outside the palette gives key 0, so pixels converting to display value 0
            // are the ones left out.
            transparentColor_.setValue(0);
        }
    } else {
        // Without a palette or graphics system there is nothing to convert through, and the index
        // itself serves as the key.
        transparentColor_.setValue(static_cast<uint32_t>(transparentIndex_));
    }
}

int MGL_Shape::load(const char* path) {
    // The old picture goes before the file is read, so a failed load does not bring it back.
    releasePixels();
    bitmap_.reset();
    if (!path) return 0;
    std::vector<uint8_t> bytes;
    LoadedPicture pic;
    std::string why;
    // The text may stand anywhere in the path, and mixed case does not count: pic.Pcx goes to the
    // bitmap reader.
    bool pcx = std::strstr(path, ".pcx") || std::strstr(path, ".PCX");
    bool ok = readWholeFile(path, bytes) && (pcx ? readPcxPicture(bytes.data(), bytes.size(), pic, why)
                                                 : readBmpPicture(bytes.data(), bytes.size(), pic, why));
    if (!ok) {
        diagOut("Failed to load bitmap! %s\n", path);
        return 0;
    }
    // crop, getBounds and isTransparentAt address pixels as one byte per column, so other depths
    // cannot be accepted.
    if (pic.bitsPerPixel != 8) {
        diagOut("BAD BITMAP: > 8 bits per pixel.  File = %s\n", path);
        width_ = height_ = 0;
        return 0;
    }
    if (pic.hasPixelFormat) {
        diagOut("BAD BITMAP: has pixel format.  File = %s\n", path);
        width_ = height_ = 0;
        return 0;
    }
    // The drawing methods test compressed_ first, so run-length data left from an earlier picture
    // would be drawn in place of the new one.
    compressed_ = 0;
    rows_.clear(), words_.clear(), rowsInUse_ = 0, holes_ = 0;
    width_ = pic.width, height_ = pic.height;
    bitmap_ = std::make_unique<ShapeBitmap>();
    bitmap_->width = pic.width, bitmap_->height = pic.height, bitmap_->bitsPerPixel = 8;
    bitmap_->bytesPerLine = pic.bytesPerLine;
    bitmap_->pixels = std::make_shared<std::vector<uint8_t>>(std::move(pic.pixels));
    bitmap_->palette = pic.hasPalette ? palettePool().findOrAdd(pic.palette) : nullptr;
    return 1;
}

int MGL_Shape::loadOpaque(const char* path) {
    opaque_ = 1;
    return load(path);
}

// The colour's value is a palette index here. It also serves as the key until the palette is
// loaded; then, if entry 255 is (255, 0, 255) on a 5:6:5 display, value 255 becomes key 0xF81F.
int MGL_Shape::loadTransparent(const char* path, const QEL_Color& color) {
    if (!currentGraphicsSystem()) return 0;
    opaque_ = 0;
    transparentColor_.setValue(color.getValue());
    transparentIndex_ = static_cast<int>(color.getValue());
    if (!load(path)) return 0;
    if (bitmap_ && bitmap_->palette) applyTransparencyRule();
    return 1;
}

// The shape does not take ownership, so the palette must outlive its use here, and it needs 256
// entries because copyPalette reads that many. The same index may now mean another colour, hence
// the new key; a null palette leaves the key as it was.
void MGL_Shape::setPalette(PaletteEntry* palette) {
    if (!bitmap_) consistencyFailure("palette change of a shape without a picture");
    bitmap_->palette = palette;
    if (currentGraphicsSystem() && palette) applyTransparencyRule();
}

std::unique_ptr<PaletteEntry[]> MGL_Shape::copyPalette() const {
    if (!bitmap_ || !bitmap_->palette) return nullptr;
    auto copy = std::make_unique<PaletteEntry[]>(256);
    std::memcpy(copy.get(), bitmap_->palette, sizeof(PaletteEntry) * 256);
    return copy;
}

// The caller owns the returned shape and must delete it. Unlike the copy constructor, this
// duplicates the pixel bytes instead of sharing them.
MGL_Shape* MGL_Shape::clone() const {
    if (!bitmap_) consistencyFailure("clone of a shape without a picture");
    auto* s = new MGL_Shape();
    s->width_ = width_, s->height_ = height_, s->opaque_ = opaque_, s->transparentIndex_ = transparentIndex_;
    s->bitmap_ = std::make_unique<ShapeBitmap>();
    ShapeBitmap& b = *s->bitmap_;
    b.width = bitmap_->width, b.height = bitmap_->height, b.bitsPerPixel = bitmap_->bitsPerPixel;
    b.bytesPerLine = bitmap_->bytesPerLine;
    if (bitmap_->pixels) b.pixels = std::make_shared<std::vector<uint8_t>>(*bitmap_->pixels);
    if (bitmap_->palette) {
        // bitmap_ holds a plain pointer, so ownPalette_ keeps the copied entries alive for as long
        // as the clone exists.
        s->ownPalette_ = copyPalette();
        b.palette = s->ownPalette_.get();
    }
    if (bitmap_->pixelFormat) b.pixelFormat = std::make_unique<PixelFormat>(*bitmap_->pixelFormat);
    return s;
}

// All four edges are inclusive and are first pulled inside the picture: crop(-5, 2, 9, 3) on a 20
// × 20 picture leaves 10 × 2 pixels. A rectangle that misses the picture changes nothing.
void MGL_Shape::crop(int left, int top, int right, int bottom) {
    if (compressed_ || !bitmap_ || !bitmap_->pixels) return;
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, width_ - 1), bottom = std::min(bottom, height_ - 1);
    if (right < left || bottom < top) return;
    int w = right - left + 1, h = bottom - top + 1;
    auto cut = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(cut->data() + static_cast<size_t>(y) * w,
                    bitmap_->pixels->data() + static_cast<size_t>(top + y) * bitmap_->bytesPerLine + left,
                    static_cast<size_t>(w));
    // A new vector replaces the old one instead of being written into it, so shapes sharing the
    // old pixels keep their picture. Its rows are packed without padding, hence the new
    // bytesPerLine.
    bitmap_->pixels = cut;
    bitmap_->bytesPerLine = w;
    bitmap_->width = width_ = w;
    bitmap_->height = height_ = h;
}

// ---- Drawing ----

void MGL_Shape::draw(int x, int y) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    if (compressed_) {
        drawRunLength(x, y);
    } else if (bitmap_ && bitmap_->pixels) {
        Surface* cur = gs->getCurrentDC();
        Surface* scratch = gs->getScratchDC();
        if (!cur) return;
        // Opaque pictures go straight to the surface. For the others drawSpans does its drawing
        // inside the condition, so its branch is empty; the copy through the scratch surface runs
        // if it returns false.
        if (opaque_) {
            cur->drawPicture(viewOf(*bitmap_), x, y);
        } else if (drawSpans(*cur, x, y)) {
        } else if (scratch) {
            scratch->drawPicture(viewOf(*bitmap_), 0, 0);
            cur->transparentCopy(*scratch, 0, 0, width_, height_, x, y, transparentColor_.getValue());
        }
    } else {
        return;
    }
    gs->setDirty();
}

void MGL_Shape::drawOpaque(int x, int y) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    if (compressed_) {
        // With holes_ at 0 the blitters copy whole spans, key-coloured words included. Columns
        // outside a row's span were not stored and stay undrawn even so. Both flags must be put
        // back, since they describe the stored picture.
        int holes = holes_, opaque = opaque_;
        holes_ = 0, opaque_ = 1;
        drawRunLength(x, y);
        holes_ = holes, opaque_ = opaque;
        return;
    }
    if (!bitmap_ || !bitmap_->pixels || !gs->getCurrentDC()) return;
    gs->getCurrentDC()->drawPicture(viewOf(*bitmap_), x, y);
    gs->setDirty();
}

void MGL_Shape::drawScaled(int x1, int y1, int x2, int y2) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    if (compressed_) {
        drawRunLengthScaled(x1, y1, x2, y2);
        gs->setDirty();
        return;
    }
    Surface* cur = gs->getCurrentDC();
    Surface* scratch = gs->getScratchDC();
    if (!bitmap_ || !bitmap_->pixels || !cur || !scratch) return;
    scratch->drawPicture(viewOf(*bitmap_), 0, 0);
    if (opaque_) {
        cur->stretchCopy(*scratch, 0, 0, width_, height_, x1, y1, x2 + 1, y2 + 1);
    } else {
        int w = x2 - x1, h = y2 - y1;
        // An empty or reversed rectangle draws nothing in the keyed case. The key is a display
        // value, so the staging surface must have the current surface's depth for the comparison
        // to hold.
        Surface* target = w > 0 && h > 0 ? stagingSurface(0, w, h) : nullptr;
        if (target && target->bitsPerPixel() == cur->bitsPerPixel()) {
            // The key is applied when the stretched picture is copied over, so the stretching
            // needs a surface of its own first.
            target->stretchCopy(*scratch, 0, 0, width_, height_, 0, 0, w, h);
            cur->transparentCopy(*target, 0, 0, w, h, x1, y1, transparentColor_.getValue());
        }
    }
    gs->setDirty();
}

int MGL_Shape::isTransparentAt(int x, int y) {
    // An opaque shape answers 0 even for points outside it; the other cases below answer 1 there.
    if (opaque_) return 0;
    if (compressed_) {
        if (y < 0 || y >= static_cast<int>(rows_.size())) return 1;
        const RowSpan& r = rows_[static_cast<size_t>(y)];
        if (r.count <= 0 || x < r.first || x > r.first + r.count - 1) return 1;
        // Rows do not record where their words begin, so the counts of the rows above are added
        // up. With counts 3 and 0 above, and a row 2 starting at column 4, the point (6, 2) is
        // word 3 + 0 + 2 = 5.
        size_t offset = 0;
        for (int i = 0; i < y; ++i)
            offset += static_cast<size_t>(std::max(rows_[static_cast<size_t>(i)].count, 0));
        offset += static_cast<size_t>(x - r.first);
        if (offset >= words_.size()) return 1;
        return words_[offset] == static_cast<uint16_t>(transparentColor_.getValue()) ? 1 : 0;
    }
    if (!bitmap_ || !bitmap_->pixels || x < 0 || y < 0 || x >= width_ || y >= height_) return 1;
    // Compares palette indexes, not colours, so a pixel of another index with the same colour
    // counts as solid here.
    return (*bitmap_->pixels)[static_cast<size_t>(y) * bitmap_->bytesPerLine + x] == transparentIndex_ ? 1
                                                                                                       : 0;
}

// Edges are inclusive. A run-length shape, or one without pixels, reports its full size.
void MGL_Shape::getBounds(int& left, int& top, int& right, int& bottom) {
    left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
    if (compressed_ || !bitmap_ || !bitmap_->pixels) return;
    // The start values are inverted so that the first solid pixel replaces them. They remain if
    // there is none: a wholly transparent picture 10 wide gives left 9, right 0, top -1, bottom 0.
    left = width_ - 1, right = 0, top = -1, bottom = 0;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = bitmap_->pixels->data() + static_cast<size_t>(y) * bitmap_->bytesPerLine;
        int first = -1, last = -1;
        for (int x = 0; x < width_; ++x)
            if (row[x] != transparentIndex_) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        left = std::min(left, first), right = std::max(right, last);
        if (top == -1) top = y;
        bottom = y;
    }
}

// ---- Run-length form ----

void MGL_Shape::compress() {
    // The result of encodeRunLength is ignored on purpose of need: if it cannot convert, the shape
    // simply keeps its 8-bit form and still draws.
    if (height_ < 255 && !compressed_) encodeRunLength();
}

int MGL_Shape::encodeRunLength() {
    if (width_ == 0 || height_ == 0 || !bitmap_ || !bitmap_->pixels) return -1;
    // At two bytes a pixel the limit is 200000 pixels: 255 × 784 takes 399840 bytes and passes,
    // 255 × 785 takes 400350 and does not.
    if (bitmap_->width > MAX_RUN_WIDTH || static_cast<long>(width_) * height_ * 2 > MAX_COMPRESSED) return -1;
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs || !gs->getScratchDC()) return -1;
    gs->getScratchDC()->drawPicture(viewOf(*bitmap_), 0, 0);
    // Makes the scratch surface current so that getPixel reads from it. Each return after this
    // point must call useRenderDC first, or later drawing would land on the scratch surface.
    gs->useScratchDC();
    Surface* scratch = gs->getCurrentDC();
    // The scratch surface must be larger than the picture by at least one column and one row: with
    // maxX() at 639, a width of 639 passes and 640 does not.
    if (scratch->maxX() + 1 <= width_ || scratch->maxY() + 1 <= height_ || scratch->bitsPerPixel() != 16) {
        gs->useRenderDC();
        return -1;
    }
    gs->beginDirectAccess();
    uint16_t key = static_cast<uint16_t>(transparentColor_.getValue());
    std::vector<RowSpan> rows(static_cast<size_t>(height_));
    std::vector<uint16_t> words;
    int rowsInUse = 0;
    bool anyHoles = false;
    for (int y = 0; y < height_; ++y) {
        int first = -1, last = -1;
        // Opaque rows are stored in full, so their key-coloured pixels are kept and no holes are
        // marked.
        if (opaque_) {
            first = 0, last = width_ - 1;
        } else {
            for (int x = 0; x < width_; ++x)
                if (static_cast<uint16_t>(gs->getPixel(x, y)) != key) {
                    if (first < 0) first = x;
                    last = x;
                }
        }
        RowSpan& r = rows[static_cast<size_t>(y)];
        // An empty row keeps first -1 and count 0 and adds no words.
        if (first < 0) continue;
        r.first = first, r.count = last - first + 1;
        // One past the last row with pixels, so blitting can stop before the empty rows at the
        // bottom.
        rowsInUse = y + 1;
        // With K as the key, a row K A K B K is stored as first 1, count 3 and words A K B. The
        // inner K sets holes, which makes the blitters test each word.
        for (int x = first; x <= last; ++x) {
            uint16_t w = static_cast<uint16_t>(gs->getPixel(x, y));
            if (!opaque_ && w == key) r.holes = 1;
            words.push_back(w);
        }
        anyHoles = anyHoles || r.holes;
    }
    gs->endDirectAccess();
    gs->useRenderDC();
    // Leading rows without pixels are dropped; the picture moves up by as many rows.
    size_t drop = 0;
    while (drop < rows.size() && rows[drop].count == 0) ++drop;
    int height = height_;
    // A wholly transparent picture keeps one empty row, so the height does not fall to 0.
    if (drop == rows.size()) {
        rows.assign(1, RowSpan());
        height = 1, rowsInUse = 1;
    } else {
        rows.erase(rows.begin(), rows.begin() + static_cast<long>(drop));
        // Of 10 rows with the first 3 empty and row 7 the last in use, height goes from 10 to 7
        // and rowsInUse from 8 to 5.
        height -= static_cast<int>(drop);
        rowsInUse -= static_cast<int>(drop);
    }
    rows_ = std::move(rows);
    words_ = std::move(words);
    holes_ = anyHoles ? 1 : 0;
    rowsInUse_ = rowsInUse;
    // Must be set before releasePixels, which would otherwise clear the width and height. The
    // failing returns all come earlier, so they leave the 8-bit picture in place.
    compressed_ = 1;
    height_ = height;
    releasePixels();
    return 0;
}

void MGL_Shape::drawRunLength(int x, int y) {
    GraphicsSystem* gs = currentGraphicsSystem();
    Surface* cur = gs ? gs->getCurrentDC() : nullptr;
    if (!cur || !compressed_ || cur->bitsPerPixel() != 16) return;
    int left, top, right, bottom;
    cur->getClipRect(left, top, right, bottom);
    // The sums here and below are made in long long, so a position near the int limits cannot
    // overflow.
    if (x > right || y > bottom || static_cast<long long>(x) + width_ < left ||
        static_cast<long long>(y) + height_ < top)
        return;
    // skipX and skipY are the columns and rows cut off at the left and top, visW and visH what is
    // left. At x = -5, a 20-wide picture clipped to 0 and 640 gives skipX 5 and visW 15; at x =
    // 630 it gives 0 and 10.
    long long skipX = 0, skipY = 0, visW = width_, visH = height_;
    if (x < left) skipX = static_cast<long long>(left) - x, visW -= skipX;
    if (static_cast<long long>(x) + skipX + visW > right) visW = right - (static_cast<long long>(x) + skipX);
    if (y < top) skipY = static_cast<long long>(top) - y, visH -= skipY;
    if (static_cast<long long>(y) + skipY + visH > bottom)
        visH = bottom - (static_cast<long long>(y) + skipY);
    if (visW <= 0 || visH <= 0) return;
    // A wholly visible picture takes the path without column clipping.
    if (skipX == 0 && skipY == 0 && visW == width_ && visH == height_)
        blitRows(*cur, x, y);
    else
        blitRowsClipped(*cur, static_cast<int>(skipX), static_cast<int>(skipY), static_cast<int>(x + skipX),
                        static_cast<int>(y + skipY), static_cast<int>(visW), static_cast<int>(visH));
}

// Does no clipping: the caller must make sure that the whole picture lies on the surface, as
// drawRunLength does by its clip test and drawRunLengthScaled by the size of its staging surface.
void MGL_Shape::blitRows(Surface& surface, int x, int y) {
    if (surface.bitsPerPixel() != 16) return;
    uint16_t key = static_cast<uint16_t>(transparentColor_.getValue());
    const uint16_t* src = words_.data();
    int rows = std::min(rowsInUse_, static_cast<int>(rows_.size()));
    for (int r = 0; r < rows; ++r) {
        const RowSpan& span = rows_[static_cast<size_t>(r)];
        if (span.count <= 0) continue;
        uint16_t* dst = surface.row16(y + r) + x + span.first;
        if (holes_) {
            // A select rather than a branch, so the loop vectorises.
            for (int i = 0; i < span.count; ++i) dst[i] = src[i] != key ? src[i] : dst[i];
        } else {
            std::memcpy(dst, src, static_cast<size_t>(span.count) * 2);
        }
        // Words of all rows lie end to end, so src must move on by the full count to meet the next
        // row.
        src += span.count;
    }
}

// skipX and skipY are picture coordinates, and destX, destY is where that picture point lands on
// the surface.
void MGL_Shape::blitRowsClipped(Surface& surface, int skipX, int skipY, int destX, int destY,
                                int visibleWidth, int visibleHeight) {
    if (surface.bitsPerPixel() != 16) return;
    uint16_t key = static_cast<uint16_t>(transparentColor_.getValue());
    const uint16_t* src = words_.data();
    int rows = std::min(rowsInUse_, static_cast<int>(rows_.size()));
    int lastRow = std::min(skipY + visibleHeight, rows);
    // Skipped rows still own words, which must be stepped over before the first visible row.
    for (int r = 0; r < skipY && r < rows; ++r) src += std::max(rows_[static_cast<size_t>(r)].count, 0);
    for (int r = skipY; r < lastRow; ++r) {
        const RowSpan& span = rows_[static_cast<size_t>(r)];
        if (span.count <= 0) continue;
        // A span from 2 with 10 words, at skipX 5 and visible width 4, gives from 5 and to 9: four
        // words, starting at the span's fourth, go to destX.
        int from = std::max(span.first, skipX);
        int to = std::min(span.first + span.count, skipX + visibleWidth);  // exclusive
        if (from < to) {
            uint16_t* dst = surface.row16(destY + (r - skipY)) + destX + (from - skipX);
            const uint16_t* s = src + (from - span.first);
            int n = to - from;
            if (holes_) {
                for (int i = 0; i < n; ++i) dst[i] = s[i] != key ? s[i] : dst[i];
            } else {
                std::memcpy(dst, s, static_cast<size_t>(n) * 2);
            }
        }
        // Moves on by the whole span, however little of it was visible.
        src += span.count;
    }
}

void MGL_Shape::drawRunLengthScaled(int x1, int y1, int x2, int y2) {
    GraphicsSystem* gs = currentGraphicsSystem();
    Surface* cur = gs ? gs->getCurrentDC() : nullptr;
    if (!cur || !compressed_ || cur->bitsPerPixel() != 16 || width_ <= 0 || height_ <= 0) return;
    int left, top, right, bottom;
    cur->getClipRect(left, top, right, bottom);
    if (right < x1 || bottom < y1 || x2 < left || y2 < top) return;
    int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0) return;
    // The rows go unclipped onto a surface of their own filled with the transparent colour, are
    // stretched onto a surface of the target's size and copied over with that colour as key.
    Surface* rowsSurface = stagingSurface(0, width_, height_);
    Surface* target = stagingSurface(1, w, h);
    if (!rowsSurface || !target) return;
    rowsSurface->setColor(transparentColor_.getValue());
    rowsSurface->fillRect(0, 0, width_, height_);
    int holes = holes_;
    // The surface is already filled with the key colour, so copying key words over it changes
    // nothing and the per-word test can be left out.
    holes_ = 0;
    blitRows(*rowsSurface, 0, 0);
    holes_ = holes;
    // Reads just the picture's own area, as the staging surface may be larger and hold older
    // pixels beyond it.
    target->stretchCopy(*rowsSurface, 0, 0, width_, height_, 0, 0, w, h);
    cur->transparentCopy(*target, 0, 0, w, h, x1, y1, transparentColor_.getValue());
}
