/*
 * Draws into a block of pixel memory, one or two bytes a pixel, with lines stored one after
 * another. Shapes take the current colour and end in fillSpan or putPixelValue, which cut to the
 * clip rectangle; the copies cut their rectangles beforehand and then move whole rows. Everything
 * leans on one invariant: setClipRect keeps the clip rectangle inside the surface, so a write
 * inside the clip is also inside the buffer. Saving and restoring work on the surface bounds
 * instead and must agree on the same cut.
 */
#include "qel/graphics/Surface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "qel/graphics/RasterFont.h"

// The constructor relies on these limits: at MAX_SIDE a 16-bit line takes 32768 bytes, so the int
// arithmetic for bytesPerLine_ cannot overflow.
std::unique_ptr<Surface> Surface::create(int width, int height, int bitsPerPixel, const PixelFormat& format) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return nullptr;
    if (bitsPerPixel != 8 && bitsPerPixel != 16) return nullptr;
    return std::unique_ptr<Surface>(new Surface(width, height, bitsPerPixel, format));
}

// The order of the members in the class matters here: bytesPerLine_ is set before pixels_, whose
// size is computed from it.
Surface::Surface(int width, int height, int bits, const PixelFormat& format)
    : width_(width),
      height_(height),
      bits_(bits),
      bytesPerLine_(width * (bits / 8)),
      format_(format),
      pixels_(static_cast<size_t>(bytesPerLine_) * height, 0),
      clipRight_(width),
      clipBottom_(height) {
    for (int i = 0; i < 256; ++i) {
        palette_[i].red = palette_[i].green = palette_[i].blue = static_cast<uint8_t>(i);
        palette_[i].reserved = 0;
    }
}

void Surface::setPalette(const PaletteEntry* entries, int first, int count) {
    // Entries that fall outside 0..255 are skipped one by one, so the others still land at their
    // own index.
    for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < 256) palette_[first + i] = entries[i];
}

uint32_t Surface::rgbColor(int r, int g, int b) const {
    if (bits_ == 16) return format_.pack(r, g, b);
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < 256; ++i) {
        long dr = palette_[i].red - r, dg = palette_[i].green - g, db = palette_[i].blue - b;
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win a tie. On the starting grey ramp, (10,
        // 20, 30) gives index 20, at squared distance 200.
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return static_cast<uint32_t>(best);
}

void Surface::colorToRGB(uint32_t value, int& r, int& g, int& b) const {
    if (bits_ == 16) {
        format_.unpack(value, r, g, b);
        return;
    }
    const PaletteEntry& e = palette_[value & 0xFF];
    r = e.red, g = e.green, b = e.blue;
}

void Surface::setClipRect(int left, int top, int right, int bottom) {
    clipLeft_ = std::clamp(left, 0, width_);
    clipTop_ = std::clamp(top, 0, height_);
    // Right and bottom are clamped against the left and top just stored, so a reversed rectangle
    // becomes empty instead of negative: left 80 and right 50 on a width of 100 give 80..80.
    clipRight_ = std::clamp(right, clipLeft_, width_);
    clipBottom_ = std::clamp(bottom, clipTop_, height_);
}

void Surface::getClipRect(int& left, int& top, int& right, int& bottom) const {
    left = clipLeft_, top = clipTop_, right = clipRight_, bottom = clipBottom_;
}

// Fills pixels x0 to x1 - 1 of one row. Callers may pass any x range, as it is cut here; a range
// that is empty or reversed after the cut draws nothing.
void Surface::fillSpan(int y, int x0, int x1, uint32_t value) {
    if (y < clipTop_ || y >= clipBottom_) return;
    x0 = std::max(x0, clipLeft_);
    x1 = std::min(x1, clipRight_);
    if (x0 >= x1) return;
    if (bits_ == 16)
        std::fill(row16(y) + x0, row16(y) + x1, static_cast<uint16_t>(value));
    else
        std::memset(row8(y) + x0, static_cast<int>(value & 0xFF), static_cast<size_t>(x1 - x0));
}

void Surface::clear() {
    if (bits_ == 16)
        for (int y = 0; y < height_; ++y)
            std::fill(row16(y), row16(y) + width_, static_cast<uint16_t>(backColor_));
    else
        std::memset(pixels_.data(), static_cast<int>(backColor_ & 0xFF), pixels_.size());
}

void Surface::fillRect(int left, int top, int right, int bottom) {
    // Rows are cut before the loop and columns in fillSpan, so a huge rectangle costs only its
    // visible rows.
    top = std::max(top, clipTop_);
    bottom = std::min(bottom, clipBottom_);
    for (int y = top; y < bottom; ++y) fillSpan(y, left, right, color_);
}

// Works row by row: it collects where the edges cross the row's centre line, sorts the crossings
// and fills between each pair. The last point is joined to the first, so the outline need not
// repeat its start.
void Surface::fillPolygon(const KitPoint* points, int count) {
    if (count < 3) return;
    int minY = INT_MAX, maxY = INT_MIN;
    for (int i = 0; i < count; ++i) minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
    minY = std::max(minY, clipTop_);
    maxY = std::min(maxY, clipBottom_ - 1);
    std::vector<double> crossings;
    for (int y = minY; y <= maxY; ++y) {
        double sy = y + 0.5;  // rows are sampled at the pixel centres
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const KitPoint& a = points[i];
            const KitPoint& b = points[(i + 1) % count];
            // Points have whole coordinates and sy ends in .5, so no point lies on the sampled
            // line. An edge counts only when its ends are on opposite sides, which also drops
            // level edges and keeps the divisor below from being zero.
            if ((a.y <= sy) == (b.y <= sy)) continue;
            crossings.push_back(a.x + (static_cast<double>(b.x) - a.x) * (sy - a.y) /
                                          (static_cast<double>(b.y) - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // A closed outline crosses a row an even number of times, so the sorted crossings pair up
        // as entry and exit. Crossings at 2.5 and 5.5 fill pixels 2, 3 and 4.
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Pixels whose centre x + 1/2 lies in [c0, c1).
            double x0 = std::ceil(crossings[k] - 0.5), x1 = std::ceil(crossings[k + 1] - 0.5);
            x0 = std::clamp(x0, static_cast<double>(clipLeft_), static_cast<double>(clipRight_));
            x1 = std::clamp(x1, static_cast<double>(clipLeft_), static_cast<double>(clipRight_));
            fillSpan(y, static_cast<int>(x0), static_cast<int>(x1), color_);
        }
    }
}

namespace {
// num / den rounded to the nearest integer, halves upward; den > 0.
long long roundDiv(__int128 num, __int128 den) {
    // This is the floor of num / den + 1/2. Division cuts toward zero, so a negative quotient with
    // a remainder is lowered by one: for -5 / 3, n is -7, d is 6, q is -1 and the result is -2.
    __int128 n = 2 * num + den, d = 2 * den;
    __int128 q = n / d;
    return static_cast<long long>((n % d != 0 && n < 0) ? q - 1 : q);
}
}  // namespace

// Draws one pixel for each step along the longer axis and rounds the other coordinate. From (0, 0)
// to (4, 2) the y values are 0, 1, 1, 2, 2.
void Surface::line(int x1, int y1, int x2, int y2) {
    long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    if (dx == 0 && dy == 0) {
        putPixelValue(x1, y1, color_);
        return;
    }
    // Step along the longer axis, only over the part of it inside the clip rectangle.
    if (std::llabs(dx) >= std::llabs(dy)) {
        // Stepping upward keeps the divisor of roundDiv positive, and it makes a line cover the
        // same pixels whichever end is given first.
        if (dx < 0) std::swap(x1, x2), std::swap(y1, y2), dx = -dx, dy = -dy;
        long long from = std::max<long long>(x1, clipLeft_), to = std::min<long long>(x2, clipRight_ - 1);
        for (long long x = from; x <= to; ++x) {
            // The offset is taken from the line's real start x1, not from the clipped start, so
            // clipping does not shift the visible part. The product needs 128 bits because both
            // factors can be about as large as 32 bits allow.
            long long y = y1 + roundDiv(static_cast<__int128>(x - x1) * dy, dx);
            if (y >= clipTop_ && y < clipBottom_)
                putPixelValue(static_cast<int>(x), static_cast<int>(y), color_);
        }
    } else {
        if (dy < 0) std::swap(x1, x2), std::swap(y1, y2), dx = -dx, dy = -dy;
        long long from = std::max<long long>(y1, clipTop_), to = std::min<long long>(y2, clipBottom_ - 1);
        for (long long y = from; y <= to; ++y) {
            long long x = x1 + roundDiv(static_cast<__int128>(y - y1) * dx, dy);
            if (x >= clipLeft_ && x < clipRight_)
                putPixelValue(static_cast<int>(x), static_cast<int>(y), color_);
        }
    }
}

// Reads are bounded by the surface, not by the clip rectangle, so pixels outside the clip can
// still be read.
uint32_t Surface::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return bits_ == 16 ? row16(y)[x] : pixels_[static_cast<size_t>(y) * bytesPerLine_ + x];
}

void Surface::putPixelValue(int x, int y, uint32_t value) {
    if (x < clipLeft_ || x >= clipRight_ || y < clipTop_ || y >= clipBottom_) return;
    if (bits_ == 16)
        row16(y)[x] = static_cast<uint16_t>(value);
    else
        row8(y)[x] = static_cast<uint8_t>(value);
}

bool Surface::cutCopy(const Surface& src, int& left, int& top, int& right, int& bottom, int& x,
                      int& y) const {
    // Source bounds first, moving the destination with the cut.
    long long l = left, t = top, r = right, b = bottom, dx = x, dy = y;
    // A cut at the left or top moves the source edge and the destination by the same amount, so
    // each pixel keeps its target. With left -10 and x 5, the copy starts at source column 0 and
    // lands on 15.
    if (l < 0) dx -= l, l = 0;
    if (t < 0) dy -= t, t = 0;
    r = std::min<long long>(r, src.width_);
    b = std::min<long long>(b, src.height_);
    if (dx < clipLeft_) l += clipLeft_ - dx, dx = clipLeft_;
    if (dy < clipTop_) t += clipTop_ - dy, dy = clipTop_;
    // The width is limited to the room left in the clip. When the destination starts past the
    // clip's right edge, r falls to l or below and the copy counts as empty.
    r = std::min<long long>(r, l + (clipRight_ - dx));
    b = std::min<long long>(b, t + (clipBottom_ - dy));
    if (l >= r || t >= b) return false;
    left = static_cast<int>(l), top = static_cast<int>(t), right = static_cast<int>(r),
    bottom = static_cast<int>(b);
    x = static_cast<int>(dx), y = static_cast<int>(dy);
    return true;
}

void Surface::blockCopy(const Surface& src, int left, int top, int right, int bottom, int x, int y) {
    if (!cutCopy(src, left, top, right, bottom, x, y)) return;
    int w = right - left, h = bottom - top;
    if (src.bits_ == bits_) {
        size_t bytes = static_cast<size_t>(w) * (bits_ / 8);
        // Within one surface, a copy that moves down must start at the last row, or it would
        // overwrite source rows not yet read. Overlap inside a row is left to memmove. The cut
        // shifts y and top equally, so comparing them afterwards still gives the direction.
        bool upward = &src == this && y > top;
        for (int i = 0; i < h; ++i) {
            int r = upward ? h - 1 - i : i;
            const uint8_t* from = src.pixels_.data() + static_cast<size_t>(top + r) * src.bytesPerLine_ +
                                  static_cast<size_t>(left) * (bits_ / 8);
            uint8_t* to = pixels_.data() + static_cast<size_t>(y + r) * bytesPerLine_ +
                          static_cast<size_t>(x) * (bits_ / 8);
            std::memmove(to, from, bytes);
        }
    } else if (src.bits_ == 8 && bits_ == 16) {
        // Packing the 256 palette colours once reduces the work for each pixel to a table lookup.
        uint16_t lut[256];
        for (int i = 0; i < 256; ++i)
            lut[i] = static_cast<uint16_t>(
                format_.pack(src.palette_[i].red, src.palette_[i].green, src.palette_[i].blue));
        for (int r = 0; r < h; ++r) {
            const uint8_t* from =
                src.pixels_.data() + static_cast<size_t>(top + r) * src.bytesPerLine_ + left;
            uint16_t* to = row16(y + r) + x;
            for (int c = 0; c < w; ++c) to[c] = lut[from[c]];
        }
    }
}

void Surface::transparentCopy(const Surface& src, int left, int top, int right, int bottom, int x, int y,
                              uint32_t key) {
    // Draws nothing between different depths or within one surface, since the loops below make no
    // provision for overlap.
    if (src.bits_ != bits_ || &src == this) return;
    if (!cutCopy(src, left, top, right, bottom, x, y)) return;
    int w = right - left, h = bottom - top;
    for (int r = 0; r < h; ++r) {
        if (bits_ == 16) {
            const uint16_t* from = src.row16(top + r) + left;
            uint16_t* to = row16(y + r) + x;
            // The key is narrowed to the pixel size, so higher bits in it do not stop a match.
            uint16_t k = static_cast<uint16_t>(key);
            for (int c = 0; c < w; ++c) to[c] = from[c] != k ? from[c] : to[c];
        } else {
            const uint8_t* from =
                src.pixels_.data() + static_cast<size_t>(top + r) * src.bytesPerLine_ + left;
            uint8_t* to = row8(y + r) + x;
            uint8_t k = static_cast<uint8_t>(key);
            for (int c = 0; c < w; ++c)
                if (from[c] != k) to[c] = from[c];
        }
    }
}

// Maps each visible destination pixel back to a source pixel, rounding down. A source 2 wide
// stretched to 4 reads columns 0, 0, 1, 1. The offsets count from the uncut destination edge, so
// clipping does not change the scale or the phase.
void Surface::stretchCopy(const Surface& src, int left, int top, int right, int bottom, int dLeft, int dTop,
                          int dRight, int dBottom) {
    if (src.bits_ != bits_) return;
    long long sw = static_cast<long long>(right) - left, sh = static_cast<long long>(bottom) - top;
    long long dw = static_cast<long long>(dRight) - dLeft, dh = static_cast<long long>(dBottom) - dTop;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    int y0 = static_cast<int>(std::max<long long>(dTop, clipTop_)),
        y1 = static_cast<int>(std::min<long long>(dBottom, clipBottom_));
    int x0 = static_cast<int>(std::max<long long>(dLeft, clipLeft_)),
        x1 = static_cast<int>(std::min<long long>(dRight, clipRight_));
    for (int y = y0; y < y1; ++y) {
        long long sy = top + (y - dTop) * sh / dh;
        // Where the source rectangle reaches past its surface, the destination pixels are left as
        // they were.
        if (sy < 0 || sy >= src.height_) continue;
        for (int x = x0; x < x1; ++x) {
            long long sx = left + (x - dLeft) * sw / dw;
            if (sx < 0 || sx >= src.width_) continue;
            putPixelValue(x, y, src.getPixel(static_cast<int>(sx), static_cast<int>(sy)));
        }
    }
}

uint32_t Surface::pictureValue(const PictureView& picture, uint8_t index) const {
    if (bits_ == 8) return index;
    if (!picture.palette) return format_.pack(index, index, index);
    const PaletteEntry& e = picture.palette[index];
    return format_.pack(e.red, e.green, e.blue);
}

void Surface::drawPicture(const PictureView& picture, int x, int y) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return;
    // The sums are made in 64 bits because x + width may exceed an int. After the cut, x0 - x and
    // py - y are the columns and rows of the picture to skip.
    long long x0 = std::max<long long>(x, clipLeft_),
              x1 = std::min<long long>(static_cast<long long>(x) + picture.width, clipRight_);
    long long y0 = std::max<long long>(y, clipTop_),
              y1 = std::min<long long>(static_cast<long long>(y) + picture.height, clipBottom_);
    if (x0 >= x1 || y0 >= y1) return;
    uint16_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<uint16_t>(pictureValue(picture, static_cast<uint8_t>(i)));
    for (long long py = y0; py < y1; ++py) {
        const uint8_t* from = picture.pixels + static_cast<size_t>(py - y) * picture.bytesPerLine + (x0 - x);
        if (bits_ == 16) {
            uint16_t* to = row16(static_cast<int>(py)) + x0;
            const int n = static_cast<int>(x1 - x0);
            for (int i = 0; i < n; ++i) to[i] = lut[from[i]];
        } else {
            std::memcpy(row8(static_cast<int>(py)) + x0, from, static_cast<size_t>(x1 - x0));
        }
    }
}

namespace {
struct Cut {
    int x0, y0, x1, y1;  // exclusive right and bottom
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};
// Accepts the corners in either order and turns inclusive edges into exclusive ones. On a width of
// 4, x from 5 to 2 becomes 2..4, which is two columns. The + 1 is done in 64 bits so that the
// largest int does not overflow.
Cut cutToSurface(int x1, int y1, int x2, int y2, int width, int height) {
    Cut c;
    c.x0 = std::max(std::min(x1, x2), 0);
    c.y0 = std::max(std::min(y1, y2), 0);
    c.x1 = static_cast<int>(std::min<long long>(static_cast<long long>(std::max(x1, x2)) + 1, width));
    c.y1 = static_cast<int>(std::min<long long>(static_cast<long long>(std::max(y1, y2)) + 1, height));
    return c;
}
}  // namespace

size_t Surface::saveSize(int x1, int y1, int x2, int y2) const {
    Cut c = cutToSurface(x1, y1, x2, y2, width_, height_);
    if (c.empty()) return 0;
    return static_cast<size_t>(c.x1 - c.x0) * (bits_ / 8) * static_cast<size_t>(c.y1 - c.y0);
}

bool Surface::saveArea(int x1, int y1, int x2, int y2, uint8_t* buffer, size_t capacity) const {
    size_t need = saveSize(x1, y1, x2, y2);
    // An area wholly off the surface has nothing to save and succeeds, even with a null buffer.
    if (need == 0) return true;
    if (!buffer || capacity < need) return false;
    Cut c = cutToSurface(x1, y1, x2, y2, width_, height_);
    // Rows are packed in the buffer without gaps, so their spacing there is the width of the cut
    // area, not that of the surface.
    size_t rowBytes = static_cast<size_t>(c.x1 - c.x0) * (bits_ / 8);
    for (int y = c.y0; y < c.y1; ++y)
        std::memcpy(
            buffer + (y - c.y0) * rowBytes,
            pixels_.data() + static_cast<size_t>(y) * bytesPerLine_ + static_cast<size_t>(c.x0) * (bits_ / 8),
            rowBytes);
    return true;
}

// Repeats the cut made by saveArea to find the same row layout. This holds only if the surface has
// the same size and depth as the one saved from. The clip rectangle plays no part, and a buffer
// that is too small restores nothing.
void Surface::restoreArea(int x1, int y1, int x2, int y2, const uint8_t* buffer, size_t capacity) {
    size_t need = saveSize(x1, y1, x2, y2);
    if (need == 0 || !buffer || capacity < need) return;
    Cut c = cutToSurface(x1, y1, x2, y2, width_, height_);
    size_t rowBytes = static_cast<size_t>(c.x1 - c.x0) * (bits_ / 8);
    for (int y = c.y0; y < c.y1; ++y)
        std::memcpy(
            pixels_.data() + static_cast<size_t>(y) * bytesPerLine_ + static_cast<size_t>(c.x0) * (bits_ / 8),
            buffer + (y - c.y0) * rowBytes, rowBytes);
}

int Surface::textWidth(const char* text) const {
    return font_ && text ? font_->textWidth(text) : 0;
}

// The - 1 makes the edges inclusive, so empty text gives a right edge one less than left.
void Surface::textBounds(int x, int y, const char* text, int& left, int& top, int& right, int& bottom) const {
    left = x;
    top = y;
    right = x + textWidth(text) - 1;
    bottom = y + (font_ ? font_->height() : 0) - 1;
}

void Surface::drawText(int x, int y, const char* text) {
    if (!font_ || !text) return;
    long long pen = x;
    // Read as unsigned, so that characters above 127 do not turn into negative glyph numbers.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const RasterFont::Glyph* g = font_->glyph(*p);
        // A character without a glyph takes no space: the pen stays where it is.
        if (!g) continue;
        for (int gy = 0; gy < g->height; ++gy) {
            long long py = static_cast<long long>(y) + g->top + gy;
            if (py < clipTop_ || py >= clipBottom_) continue;
            for (int gx = 0; gx < g->width; ++gx) {
                long long px = pen + g->left + gx;
                if (px < clipLeft_ || px >= clipRight_) continue;
                if (g->bit(gx, gy)) putPixelValue(static_cast<int>(px), static_cast<int>(py), color_);
            }
        }
        pen += g->advance;
        // A glyph with a negative left can reach back into the clip from a pen beyond it, so the
        // loop runs on for 255 pixels past the edge before giving up on the rest of the text.
        if (pen > clipRight_ + 255) break;
    }
}
