/*
 * Parses QFNT bytes into a font object, writes such an object back out, and answers glyph and text
 * width queries on it. Both the file loader and the built-in font go through fromBytes, so one set
 * of checks guards each source. It tests the header, then the total length, then each glyph
 * record, and builds the font only when all of them pass. Glyphs own copies of their rows, so the
 * input buffer may be freed afterwards.
 */
#include "qel/graphics/RasterFont.h"

#include <cstdio>
#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"

namespace {
// The 4-byte tag and six integers make 28; a glyph record is six integers, 24 bytes.
constexpr size_t HEADER = 28;
constexpr size_t RECORD = 24;

#include "qel/graphics/BuiltinFontData.inc"

// The signed result turns stored values above 0x7FFFFFFF negative, so the callers' below-zero
// tests catch them.
int field(const uint8_t* p) {
    return static_cast<int>(loadLE32(p));
}

std::unique_ptr<RasterFont> refuse(const char* name, const char* why) {
    diagOut("Bad font file - %s: %s\n", name ? name : "", why);
    return nullptr;
}
}  // namespace

RasterFont::RasterFont(int height, int ascent, int firstChar, std::vector<Glyph> glyphs)
    : height_(height), ascent_(ascent), first_(firstChar), glyphs_(std::move(glyphs)) {}

std::unique_ptr<RasterFont> RasterFont::fromBytes(const uint8_t* data, size_t size, const char* name) {
    if (!data || size < HEADER || std::memcmp(data, "QFNT", 4) != 0) return refuse(name, "not a font");
    if (field(data + 4) != 1) return refuse(name, "unknown version");
    int height = field(data + 8), ascent = field(data + 12), first = field(data + 16),
        count = field(data + 20);
    int dataSize = field(data + 24);
    if (height < 1 || height > MAX_SIDE || ascent < 0 || ascent > height)
        return refuse(name, "bad line height");
    // The last character code must stay within 255: with first 32, at most 224 glyphs fit.
    if (first < 0 || first > 255 || count < 0 || count > 256 - first)
        return refuse(name, "bad character range");
    if (dataSize < 0 || static_cast<size_t>(dataSize) > MAX_DATA) return refuse(name, "bad data size");
    size_t tableEnd = HEADER + RECORD * static_cast<size_t>(count);
    // The first test keeps the subtraction in the second from wrapping. Extra bytes after the data
    // are accepted.
    if (size < tableEnd || size - tableEnd < static_cast<size_t>(dataSize)) return refuse(name, "truncated");
    const uint8_t* bits = data + tableEnd;
    std::vector<Glyph> glyphs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = data + HEADER + RECORD * static_cast<size_t>(i);
        Glyph& g = glyphs[static_cast<size_t>(i)];
        g.advance = field(r), g.left = field(r + 4), g.top = field(r + 8), g.width = field(r + 12),
        g.height = field(r + 16);
        int offset = field(r + 20);
        if (g.advance < 0 || g.advance > MAX_SIDE || g.left < -MAX_SIDE || g.left > MAX_SIDE ||
            g.top < -MAX_SIDE || g.top > MAX_SIDE || g.width < 0 || g.width > MAX_SIDE || g.height < 0 ||
            g.height > MAX_SIDE)
            return refuse(name, "bad glyph box");
        // Rows are padded to whole bytes: a glyph 9 wide and 10 high takes 2 * 10 = 20 bytes.
        size_t bytes = static_cast<size_t>((g.width + 7) / 8) * static_cast<size_t>(g.height);
        // Subtracting offset, after it is known to be at most dataSize, avoids overflow in offset
        // + bytes. An empty glyph may point at the very end.
        if (offset < 0 || offset > dataSize || bytes > static_cast<size_t>(dataSize - offset))
            return refuse(name, "glyph outside the data");
        g.rows.assign(bits + offset, bits + offset + bytes);
    }
    return std::make_unique<RasterFont>(height, ascent, first, std::move(glyphs));
}

std::unique_ptr<RasterFont> RasterFont::loadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > MAX_DATA + 65536) {
            std::fclose(f);
            return refuse(path.c_str(), "too large");
        }
    }
    std::fclose(f);
    // An empty file arrives here with size 0 and is refused as "not a font".
    return fromBytes(bytes.data(), bytes.size(), path.c_str());
}

const RasterFont& RasterFont::builtin() {
    static const std::unique_ptr<RasterFont> font = fromBytes(BUILTIN_FONT, sizeof BUILTIN_FONT, "built-in");
    // Stands in if the built-in bytes are refused: it has no glyphs, so lookups give null and
    // widths 0, but callers still get a valid reference.
    static const RasterFont empty(1, 1, 0, {});
    return font ? *font : empty;
}

std::vector<uint8_t> RasterFont::serialize() const {
    size_t dataSize = 0;
    for (const Glyph& g : glyphs_) dataSize += g.rows.size();
    std::vector<uint8_t> out(HEADER + RECORD * glyphs_.size() + dataSize);
    auto put = [&](size_t at, int v) { storeLE32(static_cast<uint32_t>(v), out.data() + at); };
    std::memcpy(out.data(), "QFNT", 4);
    put(4, 1), put(8, height_), put(12, ascent_), put(16, first_), put(20, glyphCount());
    put(24, static_cast<int>(dataSize));
    // Offsets are recomputed by laying the glyphs end to end, so glyphs that shared data in a
    // loaded file each get their own copy.
    size_t offset = 0;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const Glyph& g = glyphs_[i];
        size_t r = HEADER + RECORD * i;
        put(r, g.advance), put(r + 4, g.left), put(r + 8, g.top), put(r + 12, g.width), put(r + 16, g.height);
        put(r + 20, static_cast<int>(offset));
        if (!g.rows.empty())
            std::memcpy(out.data() + HEADER + RECORD * glyphs_.size() + offset, g.rows.data(), g.rows.size());
        offset += g.rows.size();
    }
    return out;
}

const RasterFont::Glyph* RasterFont::glyph(unsigned char c) const {
    // A code below first_ gives a negative index: with first_ 32, 'A' (65) is glyph 33 and code 10
    // gives -22, hence null.
    int i = static_cast<int>(c) - first_;
    if (i < 0 || i >= glyphCount()) return nullptr;
    return &glyphs_[static_cast<size_t>(i)];
}

int RasterFont::textWidth(const char* text) const {
    int w = 0;
    // Reading as unsigned keeps bytes above 127 from turning negative. Null text gives 0, and
    // characters without a glyph add nothing.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        if (const Glyph* g = glyph(*p)) w += g->advance;
    return w;
}
