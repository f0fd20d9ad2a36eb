// Readers of the two picture files shapes load: 8-bit single-plane PCX and Windows bitmaps
// (BMP). Both check every header field against the file's length before they use it:
//   PCX: manufacturer 10, encoding 1, 8 bits, 1 plane, 0 < width, height <= 5000, bytes per
//        line >= width (and honoured), the data whole and the palette after its marker 12.
//   BMP: "BM", an info header of at least 40 bytes, 1 plane, no compression, rows and palette
//        inside the file. A picture of other than 8 bits gives its header only (no pixels), so
//        the caller can say why it refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qel/graphics/PixelFormat.h"

struct LoadedPicture {
    static constexpr int MAX_SIDE = 5000;

    int width = 0, height = 0, bitsPerPixel = 0, bytesPerLine = 0;
    std::vector<uint8_t> pixels;  // bytesPerLine × height, top row first (8-bit only)
    bool hasPalette = false;
    PaletteEntry palette[256];
    bool hasPixelFormat = false;
};

// False with the reason when the bytes are not such a picture.
bool readPcxPicture(const uint8_t* data, size_t size, LoadedPicture& out, std::string& why);
bool readBmpPicture(const uint8_t* data, size_t size, LoadedPicture& out, std::string& why);
// A whole file through the base-path opener; false when it cannot be read (or is over 64 MB).
bool readWholeFile(const char* name, std::vector<uint8_t>& bytes);
