// Bitmap fonts of the drawing kit, and their file form "QFNT" (all integers 4-byte
// little-endian):
//   "QFNT", version 1, line height, ascent, first character, glyph count, data size,
//   glyph count records of (advance, left, top, width, height, data offset),
//   data: per glyph, height rows of (width + 7) / 8 bytes, most significant bit leftmost.
// left is the glyph box's offset from the pen, top its offset from the top of the line box.
// Every field is checked against the file's length and sane limits before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RasterFont {
public:
    struct Glyph {
        int advance = 0, left = 0, top = 0, width = 0, height = 0;
        std::vector<uint8_t> rows;  // height × (width + 7) / 8 bytes
        bool bit(int x, int y) const {
            return rows[static_cast<size_t>(y) * ((width + 7) / 8) + x / 8] & (0x80 >> (x % 8));
        }
    };
    static constexpr int MAX_SIDE = 255;
    static constexpr size_t MAX_DATA = 1 << 22;

    RasterFont(int height, int ascent, int firstChar, std::vector<Glyph> glyphs);

    // Null with the diagnostic "Bad font file - %s: %s\n" (name, reason) when the bytes are not
    // a whole, consistent font.
    static std::unique_ptr<RasterFont> fromBytes(const uint8_t* data, size_t size, const char* name);
    // A file by its real path; null when it cannot be read or is refused.
    static std::unique_ptr<RasterFont> loadFile(const std::string& path);
    // The kit's initial font (a small sans face built into the library).
    static const RasterFont& builtin();

    std::vector<uint8_t> serialize() const;

    int height() const { return height_; }
    int ascent() const { return ascent_; }
    int firstChar() const { return first_; }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    // Null for a character the font does not hold.
    const Glyph* glyph(unsigned char c) const;
    int textWidth(const char* text) const;

private:
    int height_, ascent_, first_;
    std::vector<Glyph> glyphs_;
};
