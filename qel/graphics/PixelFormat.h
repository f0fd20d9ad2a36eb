// How a 16-bit pixel holds its red, green and blue: per channel a mask (after shifting down), a
// position and an adjustment (how many low bits of the 8-bit channel the pixel drops). The
// record's twelve ints are stored in this order in shape records.
#pragma once

#include <cstdint>

struct PixelFormat {
    int redMask = 0, greenMask = 0, blueMask = 0, rsvdMask = 0;
    int redPos = 0, redAdjust = 0, greenPos = 0, greenAdjust = 0;
    int bluePos = 0, blueAdjust = 0, rsvdPos = 0, rsvdAdjust = 0;

    static PixelFormat rgb565() {
        PixelFormat f;
        f.redMask = 31, f.greenMask = 63, f.blueMask = 31;
        f.redPos = 11, f.redAdjust = 3, f.greenPos = 5, f.greenAdjust = 2, f.bluePos = 0, f.blueAdjust = 3;
        return f;
    }
    bool operator==(const PixelFormat& o) const = default;

    // Channels outside 0..255 are clamped first.
    uint32_t pack(int r, int g, int b) const {
        return packChannel(r, redMask, redPos, redAdjust) | packChannel(g, greenMask, greenPos, greenAdjust) |
               packChannel(b, blueMask, bluePos, blueAdjust);
    }
    void unpack(uint32_t v, int& r, int& g, int& b) const {
        r = unpackChannel(v, redMask, redPos, redAdjust);
        g = unpackChannel(v, greenMask, greenPos, greenAdjust);
        b = unpackChannel(v, blueMask, bluePos, blueAdjust);
    }

private:
    static uint32_t packChannel(int c, int mask, int pos, int adjust) {
        c = c < 0 ? 0 : (c > 255 ? 255 : c);
        return (static_cast<uint32_t>(c >> (adjust & 31)) & static_cast<uint32_t>(mask)) << (pos & 31);
    }
    static int unpackChannel(uint32_t v, int mask, int pos, int adjust) {
        return static_cast<int>((((v >> (pos & 31)) & static_cast<uint32_t>(mask)) << (adjust & 31)) & 0xFF);
    }
};

// One palette entry as stored in pictures and records: blue, green, red, reserved.
struct PaletteEntry {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};
static_assert(sizeof(PaletteEntry) == 4);
