/*
 * Turns 5:6:5 pixels into PNG bytes in memory, reads such files back, and checks pictures against
 * stored ones. The Surface form of compareWithGolden passes its pixels to the pointer form, which
 * encodes them and then either writes the golden file or compares the encoded bytes with it.
 * Because bytes are compared and not pixels, the encoder settings are part of what the golden
 * files fix.
 */
#include "tests/support/GoldenImage.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "qel/graphics/Surface.h"
#include "tests/support/GraphicsFixture.h"

namespace {
// libpng hands over the encoded data in pieces; the io pointer is the vector given to
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// An empty flush function is needed because libpng, given none, falls back to one that treats the
// io pointer as a FILE.
void noFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> encodePng565(const uint16_t* pixels, int width, int height, int stride) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // ends here and gives an empty result.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The level affects the encoded bytes, so changing it can make golden files differ although
    // the pixels are the same.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The stride counts pixels, not bytes, and may exceed the width when a rectangle is
            // cut from a larger picture.
            uint16_t v = pixels[static_cast<size_t>(y) * stride + x];
            // Each channel moves to the top of its byte and the low bits stay zero: 0xFFFF becomes
            // 248, 252, 248. readPng565 shifts the same amounts back, so the round trip loses
            // nothing.
            row[3 * x] = static_cast<uint8_t>(((v >> 11) & 31) << 3);
            row[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
            row[3 * x + 2] = static_cast<uint8_t>((v & 31) << 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string compareWithGolden(const std::string& name, const Surface& surface) {
    if (surface.bitsPerPixel() != 16) return "not a 16-bit surface";
    // The width doubles as the stride here, so the surface's rows must follow each other without
    // padding.
    return compareWithGolden(name, reinterpret_cast<const uint16_t*>(surface.pixels()), surface.width(),
                             surface.height(), surface.width());
}

bool readPng565(const std::string& path, std::vector<uint16_t>& pixels, int& width, int& height) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error while reading jumps back here, where the file is closed too; width, height
    // and pixels may already have been changed by then.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    // The row buffer below has three bytes per pixel, so other colour types and depths are refused
    // before a row is read.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    pixels.assign(static_cast<size_t>(width) * height, 0);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(
                ((row[3 * x] >> 3) << 11) | ((row[3 * x + 1] >> 2) << 5) | (row[3 * x + 2] >> 3));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

std::string compareWithGolden(const std::string& name, const uint16_t* pixels, int width, int height,
                              int stride) {
    std::vector<uint8_t> png = encodePng565(pixels, width, height, stride);
    std::string path = testDataPath("graphics/golden/" + name);
    const char* update = std::getenv("ORRIN_UPDATE_GOLDEN");
    // Only the exact value "1" updates; any other setting compares as usual.
    if (update && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return out ? "" : "cannot write " + path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return "no golden file " + path;
    std::vector<uint8_t> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The picture that failed is kept in the working directory, so it can be looked at beside the
    // golden file.
    if (golden != png) {
        std::ofstream out(name + ".actual.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return "differs from " + path + " (actual image written to the test folder as " + name +
               ".actual.png)";
    }
    return "";
}
