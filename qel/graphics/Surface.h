// The drawing kit: memory surfaces of 16-bit pixels (any 16-bit PixelFormat, RGB 5:6:5 unless
// told otherwise) or of 8-bit palette indexes, and the operations the graphics system draws with.
//
// Conventions: rectangles given as (left, top, right, bottom) exclude right and bottom, like the
// clip rectangle; line end points are both drawn. Every write is cut to the clip rectangle, every
// read from another surface to that surface's bounds, so no call writes or reads outside the
// pixels whatever its coordinates. A colour is a pixel value of the surface: a packed pixel on a
// 16-bit surface, a palette index on an 8-bit one.
//
// Not thread-safe; a surface is used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qel/graphics/PixelFormat.h"

class RasterFont;

// An 8-bit palette picture that is not a surface (shape pixels): rows bytesPerLine apart.
struct PictureView {
    int width = 0, height = 0, bytesPerLine = 0;
    const uint8_t* pixels = nullptr;
    const PaletteEntry* palette = nullptr;  // 256 entries or null (indexes then show as greys)
};

struct KitPoint {
    int x, y;
};

class Surface {
public:
    static constexpr int MAX_SIDE = 16384;

    // Null when the size is not 1..MAX_SIDE or bits is not 8 or 16. Pixels start at 0; an 8-bit
    // surface starts with a grey-ramp palette.
    static std::unique_ptr<Surface> create(int width, int height, int bitsPerPixel,
                                           const PixelFormat& format = PixelFormat::rgb565());
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int maxX() const { return width_ - 1; }
    int maxY() const { return height_ - 1; }
    int bitsPerPixel() const { return bits_; }
    int bytesPerLine() const { return bytesPerLine_; }
    const PixelFormat& pixelFormat() const { return format_; }
    uint8_t* pixels() { return pixels_.data(); }
    const uint8_t* pixels() const { return pixels_.data(); }
    uint16_t* row16(int y) {
        return reinterpret_cast<uint16_t*>(pixels_.data() + static_cast<size_t>(y) * bytesPerLine_);
    }
    const uint16_t* row16(int y) const {
        return reinterpret_cast<const uint16_t*>(pixels_.data() + static_cast<size_t>(y) * bytesPerLine_);
    }
    uint8_t* row8(int y) { return pixels_.data() + static_cast<size_t>(y) * bytesPerLine_; }

    // 8-bit surfaces: the 256 entries (16-bit surfaces keep one too, unused for drawing).
    PaletteEntry* palette() { return palette_; }
    const PaletteEntry* palette() const { return palette_; }
    void setPalette(const PaletteEntry* entries, int first, int count);
    // The pixel value showing (r, g, b): packed on 16 bits, the nearest palette entry on 8.
    uint32_t rgbColor(int r, int g, int b) const;
    // The red, green and blue a pixel value shows.
    void colorToRGB(uint32_t value, int& r, int& g, int& b) const;

    void setColor(uint32_t value) { color_ = value; }
    uint32_t color() const { return color_; }
    void setBackColor(uint32_t value) { backColor_ = value; }
    uint32_t backColor() const { return backColor_; }

    // Clip rectangle; set cuts it to the surface, clipOff makes it the whole surface.
    void setClipRect(int left, int top, int right, int bottom);
    void getClipRect(int& left, int& top, int& right, int& bottom) const;
    void clipOff() { setClipRect(0, 0, width_, height_); }

    // The whole surface (clip ignored) in the background colour.
    void clear();
    void fillRect(int left, int top, int right, int bottom);
    // Filled polygon: a pixel is filled when its centre lies inside (crossing rule).
    void fillPolygon(const KitPoint* points, int count);
    void line(int x1, int y1, int x2, int y2);
    uint32_t getPixel(int x, int y) const;  // 0 outside the surface
    void putPixel(int x, int y) { putPixelValue(x, y, color_); }
    void putPixelValue(int x, int y, uint32_t value);

    // Copies the source rectangle so its top-left lands on (x, y). The source may be this
    // surface (overlap handled). Equal depths copy values; 8-bit onto 16-bit goes through the
    // source palette; 16-bit onto 8-bit copies nothing.
    void blockCopy(const Surface& src, int left, int top, int right, int bottom, int x, int y);
    // As blockCopy, skipping source pixels whose value equals key.
    void transparentCopy(const Surface& src, int left, int top, int right, int bottom, int x, int y,
                         uint32_t key);
    // Scales the source rectangle onto the destination rectangle (nearest pixel).
    void stretchCopy(const Surface& src, int left, int top, int right, int bottom, int dLeft, int dTop,
                     int dRight, int dBottom);
    // An 8-bit picture with its top-left at (x, y): values through the palette on a 16-bit
    // surface, indexes as they are on an 8-bit one.
    void drawPicture(const PictureView& picture, int x, int y);

    // Saving and restoring an area: the inclusive rectangle cut to the surface. saveSize is what
    // a save of that rectangle needs; saveArea fails (false) when the buffer is smaller. restore
    // takes the same rectangle the save was given.
    size_t saveSize(int x1, int y1, int x2, int y2) const;
    bool saveArea(int x1, int y1, int x2, int y2, uint8_t* buffer, size_t capacity) const;
    void restoreArea(int x1, int y1, int x2, int y2, const uint8_t* buffer, size_t capacity);

    // Text in the current font (none: nothing drawn, width 0); (x, y) is the top-left of the
    // text's line box. Bounds are inclusive.
    void setFont(const RasterFont* font) { font_ = font; }
    const RasterFont* font() const { return font_; }
    int textWidth(const char* text) const;
    void textBounds(int x, int y, const char* text, int& left, int& top, int& right, int& bottom) const;
    void drawText(int x, int y, const char* text);

private:
    Surface(int width, int height, int bits, const PixelFormat& format);
    // Cuts a copy so that it reads inside src and writes inside the clip; false when empty.
    bool cutCopy(const Surface& src, int& left, int& top, int& right, int& bottom, int& x, int& y) const;
    void fillSpan(int y, int x0, int x1, uint32_t value);
    uint32_t pictureValue(const PictureView& picture, uint8_t index) const;

    int width_, height_, bits_, bytesPerLine_;
    PixelFormat format_;
    std::vector<uint8_t> pixels_;
    PaletteEntry palette_[256];
    uint32_t color_ = 0, backColor_ = 0;
    int clipLeft_ = 0, clipTop_ = 0, clipRight_, clipBottom_;
    const RasterFont* font_ = nullptr;
};
