/*
 * Turns the bytes of a PCX or BMP file into a LoadedPicture with one byte per pixel, rows top
 * first, and a 256-entry palette. readWholeFile gathers the bytes and the two readers parse them
 * from memory. Each reader resets out at the start, and resets it again when it fails after
 * filling some fields, so a false result leaves an empty picture and a reason in why.
 */
#include "qel/graphics/PictureFile.h"

#include <cstdio>
#include <cstring>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/FileIO.h"

namespace {
// Builds the value byte by byte, so alignment and host byte order do not matter: 0x40, 0x01 gives
// 0x0140, or 320.
unsigned le16(const uint8_t* p) {
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}
constexpr size_t MAX_FILE = 64u << 20;
}  // namespace

bool readWholeFile(const char* name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FILE* f = openFile(name, "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the append, so bytes never grows past MAX_FILE; a file of exactly that
        // size passes.
        if (bytes.size() + n > MAX_FILE) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    if (!ok) bytes.clear();
    return ok;
}

bool readPcxPicture(const uint8_t* data, size_t size, LoadedPicture& out, std::string& why) {
    out = LoadedPicture();
    if (!data || size < 128) return why = "short header", false;
    if (data[0] != 10 || data[2] != 1 || data[3] != 8 || data[65] != 1)
        return why = "not an 8-bit single-plane PCX", false;
    // The box corners are inclusive: xmin 0 and xmax 319 make a width of 320.
    unsigned xmin = le16(data + 4), ymin = le16(data + 6), xmax = le16(data + 8), ymax = le16(data + 10);
    unsigned bytesPerLine = le16(data + 66);
    if (xmax < xmin || ymax < ymin) return why = "bad picture box", false;
    unsigned w = xmax - xmin + 1, h = ymax - ymin + 1;
    if (w > LoadedPicture::MAX_SIDE || h > LoadedPicture::MAX_SIDE) return why = "picture too large", false;
    if (bytesPerLine < w) return why = "bytes per line below the width", false;
    // 769 is the marker byte plus 256 three-byte colours. The size test also keeps end from
    // falling before p below.
    if (size < 128 + 769 || data[size - 769] != 12) return why = "no palette", false;
    const uint8_t* p = data + 128;
    const uint8_t* end = data + size - 769;
    // Each data byte gives at most 63 pixels: a file too short for its rows is refused before
    // the rows are made.
    if (static_cast<unsigned long long>(end - p) * 63 < static_cast<unsigned long long>(bytesPerLine) * h)
        return why = "data cut short", false;
    out.width = static_cast<int>(w), out.height = static_cast<int>(h), out.bitsPerPixel = 8;
    out.bytesPerLine = static_cast<int>(bytesPerLine);
    // The stride is bytesPerLine, not the width, so padding bytes stay in the rows and users must
    // step by bytesPerLine.
    out.pixels.assign(static_cast<size_t>(bytesPerLine) * h, 0);
    for (unsigned row = 0; row < h; ++row) {
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(row) * bytesPerLine;
        unsigned filled = 0;
        while (filled < bytesPerLine) {
            if (p >= end) return out = LoadedPicture(), why = "data cut short", false;
            uint8_t b = *p++;
            unsigned count = 1;
            // Two set top bits mark a run whose length is the low six bits: 0xC5 0x07 writes five
            // pixels of 7. A pixel value of 0xC0 or more therefore has to be stored as a run, even
            // a single one. 0xC0 itself is a run of zero: it writes nothing but still uses up two
            // bytes, so the loop always ends.
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                if (p >= end) return out = LoadedPicture(), why = "data cut short", false;
                b = *p++;
            }
            // A run never fills past its row.
            for (; count > 0 && filled < bytesPerLine; --count) dst[filled++] = b;
        }
    }
    const uint8_t* pal = data + size - 768;
    for (int i = 0; i < 256; ++i) {
        out.palette[i].red = pal[3 * i], out.palette[i].green = pal[3 * i + 1],
        out.palette[i].blue = pal[3 * i + 2];
        out.palette[i].reserved = 0;
    }
    out.hasPalette = true;
    return true;
}

bool readBmpPicture(const uint8_t* data, size_t size, LoadedPicture& out, std::string& why) {
    out = LoadedPicture();
    if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return why = "not a bitmap", false;
    uint32_t offBits = loadLE32(data + 10), infoSize = loadLE32(data + 14);
    int32_t width = static_cast<int32_t>(loadLE32(data + 18)),
            height = static_cast<int32_t>(loadLE32(data + 22));
    unsigned planes = le16(data + 26), bits = le16(data + 28);
    uint32_t compression = loadLE32(data + 30), colorsUsed = loadLE32(data + 46);
    if (infoSize < 40 || infoSize > size - 14 || planes != 1) return why = "bad info header", false;
    bool topDown = height < 0;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    int64_t h = topDown ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || h <= 0 || width > LoadedPicture::MAX_SIDE || h > LoadedPicture::MAX_SIDE)
        return why = "bad picture size", false;
    out.width = width, out.height = static_cast<int>(h), out.bitsPerPixel = static_cast<int>(bits);
    if (bits != 8) return true;  // the header alone: the caller refuses the depth
    if (compression != 0) return out = LoadedPicture(), why = "compressed bitmap", false;
    // Zero means the full 256; larger counts are cut to the size of out.palette. Entries past a
    // smaller count stay zero.
    if (colorsUsed == 0 || colorsUsed > 256) colorsUsed = 256;
    size_t paletteAt = 14 + infoSize;
    // The first test must precede the unsigned subtraction, which would otherwise wrap. Dividing
    // the space left avoids a product that could overflow; the pixel check below works the same
    // way.
    if (paletteAt > size || (size - paletteAt) / 4 < colorsUsed)
        return out = LoadedPicture(), why = "palette cut short", false;
    for (uint32_t i = 0; i < colorsUsed; ++i) {
        const uint8_t* e = data + paletteAt + 4 * i;
        out.palette[i].blue = e[0], out.palette[i].green = e[1], out.palette[i].red = e[2],
        out.palette[i].reserved = 0;
    }
    out.hasPalette = true;
    // Bitmap rows are padded to a multiple of four bytes: width 5 takes 8 bytes, width 8 also
    // takes 8.
    size_t rowBytes = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    if (offBits > size || (size - offBits) / rowBytes < static_cast<size_t>(h))
        return out = LoadedPicture(), why = "pixels cut short", false;
    out.bytesPerLine = static_cast<int>(rowBytes);
    out.pixels.resize(rowBytes * static_cast<size_t>(h));
    for (int64_t row = 0; row < h; ++row) {
        // A positive height means the file stores the bottom row first: with h = 3, output row 0
        // comes from file row 2.
        int64_t fileRow = topDown ? row : h - 1 - row;
        std::memcpy(out.pixels.data() + static_cast<size_t>(row) * rowBytes,
                    data + offBits + static_cast<size_t>(fileRow) * rowBytes, rowBytes);
    }
    return true;
}
