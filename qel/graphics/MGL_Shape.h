// The shape that holds pixels: an 8-bit palette picture (from a PCX or BMP file or a shape
// record) that can be converted once into a run-length form of 16-bit display pixels, which
// draws by copying words straight into the surface. Shape and picture tables store it as a
// shape record (all integers 4-byte little-endian):
//
//   version 10, compressed flag, then
//     run-length body: marker 0xAC5911F3, length L <= 400000, L bytes of LZO1X-999 of a
//                      RunLengthImage (width, height, holes, opaque, transparent index, rows in
//                      use, word count n, height × (first column, count, holes), n RGB 5:6:5
//                      words), or that image stored plainly in place of the marker;
//     picture body:    opaque flag, marker, L, LZO1X-999 of a ShapeImage (transparent index,
//                      width, height, bits, bytes per line, 3 reserved, pixel-format flag [48],
//                      palette flag [1024], pixel flag [bytes per line × height]), or that image
//                      stored plainly in place of the marker.
//   A first int below 10 is an older record: it is the opaque flag of a picture body.
//
// Every record read is checked whole before it is used: lengths against the 400000 / 600000
// limits (plain bodies too), every field inside the image, spans inside the picture
// (-1 <= first < width, first + count <= width, rows in use <= height, the counts summing to
// n; a run-length picture no wider than 255 and of at most 200000 pixels). A refused record leaves the shape
// empty with the line "Shape record refused - %s\n".
//
// The 8-bit pixels are shared between a shape and its copies; the palette belongs to the
// palette pool (or to whoever passed it to setPalette). User-interface thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "qel/graphics/QEL_Shape.h"

class Surface;

struct RowSpan {
    int first = -1;  // -1: no pixels in the row
    int count = 0;
    int holes = 0;
};

// The shape's picture header: size, depth, row length, shared pixels, palette, pixel format.
struct ShapeBitmap {
    int width = 0, height = 0, bitsPerPixel = 8, bytesPerLine = 0;
    std::shared_ptr<std::vector<uint8_t>> pixels;  // the pixel share; null without pixels
    PaletteEntry* palette = nullptr;               // not owned
    std::unique_ptr<PixelFormat> pixelFormat;
};

class MGL_Shape : public QEL_Shape {
public:
    static constexpr uint32_t RECORD_MARKER = 0xAC5911F3u;
    static constexpr int RECORD_VERSION = 10;
    static constexpr int MAX_IMAGE = 600000;
    static constexpr int MAX_COMPRESSED = 400000;
    static constexpr int MAX_RUN_WIDTH = 255;

    MGL_Shape();
    // Shares other's pixels with a header of its own; other must hold a picture.
    MGL_Shape(const MGL_Shape& other);
    MGL_Shape& operator=(const MGL_Shape&) = delete;
    ~MGL_Shape() override;

    int getWidth() override { return width_; }
    int getHeight() override { return height_; }
    void drawOpaque(int x, int y) override;
    void draw(int x, int y) override;
    void drawScaled(int x1, int y1, int x2, int y2) override;
    int hasTransparency() override { return opaque_ == 0; }
    QEL_Color getTransparentColor() override { return transparentColor_; }
    PaletteEntry* getPalette() override { return bitmap_ ? bitmap_->palette : nullptr; }
    int isTransparentAt(int x, int y) override;
    void savePCX(const char* path) override;
    void compress() override;
    int isCompressed() override { return compressed_; }
    void getBounds(int& left, int& top, int& right, int& bottom) override;
    bool writeRaw(FILE* file) override;
    bool readRaw(FILE* file) override;
    bool serializeC(CompressedFile& file) override;
    bool deserializeC(CompressedFile& file) override;
    int getSerializedSize() override;

    // 1 loaded, 0 failed (the shape is then empty). A path holding ".pcx" or ".PCX" is read as
    // PCX, any other as a Windows bitmap.
    int load(const char* path);
    int loadOpaque(const char* path);
    int loadTransparent(const char* path, const QEL_Color& color);
    void setPalette(PaletteEntry* palette);
    void releasePixels();
    // A copy of the palette for the caller; null without one.
    std::unique_ptr<PaletteEntry[]> copyPalette() const;
    // A shape with its own pixels, palette and pixel format; only for a shape with a picture.
    MGL_Shape* clone() const;
    void crop(int left, int top, int right, int bottom);

    // Run-length form. encodeRunLength: 0 converted, -1 not (too wide, too large, no room).
    int encodeRunLength();
    void drawRunLength(int x, int y);
    void drawRunLengthScaled(int x1, int y1, int x2, int y2);
    void blitRows(Surface& surface, int x, int y);
    void blitRowsClipped(Surface& surface, int skipX, int skipY, int destX, int destY, int visibleWidth,
                         int visibleHeight);
    bool writeRunLength(FILE* file);
    bool readRunLength(FILE* file);

    const ShapeBitmap* getBitmap() const { return bitmap_.get(); }
    int getTransparentIndex() const { return transparentIndex_; }
    int isOpaque() const { return opaque_; }
    int hasHoles() const { return holes_; }
    int getRowsInUse() const { return rowsInUse_; }
    const std::vector<RowSpan>& getRowTable() const { return rows_; }
    const std::vector<uint16_t>& getWords() const { return words_; }

    static int liveCount();

    // What the record readers and writers share.
    struct Access;

private:
    friend struct Access;
    void applyTransparencyRule();
    void makeEmpty();
    bool refuse(const char* why);

    std::unique_ptr<ShapeBitmap> bitmap_;
    int width_ = 0, height_ = 0;
    MGL_Color transparentColor_;
    int transparentIndex_ = 0;
    int opaque_ = 0;
    int compressed_ = 0;
    int holes_ = 0;
    std::vector<RowSpan> rows_;
    std::vector<uint16_t> words_;
    int rowsInUse_ = 0;
    std::unique_ptr<PaletteEntry[]> ownPalette_;  // a clone's palette

    // A transparent 8-bit picture's draw: the keyed two-step copy turned, at the first draw
    // with a palette and key, into runs of display pixels copied straight into the surface
    // (the same pixels; remade when the palette, key or pixels change). Private to the shape.
    struct SpanForm;
    bool drawSpans(Surface& surface, int x, int y);
    std::unique_ptr<SpanForm> spans_;
};

// A picture saved as an 8-bit single-plane PCX file (and read back).
class PcxImage {
public:
    std::vector<uint8_t> pixels;  // width × height
    PaletteEntry palette[256];
    int width = 0, height = 0;

    // 0 or -1 ("Failed to open %s\n"); names go through the base-path opener.
    int save(const char* path) const;
    int load(const char* path);
};
