// Golden images: RGB 5:6:5 pixels encoded as 8-bit RGB PNG files and compared byte for byte
// with the committed file under tests/data/graphics/golden/. With ORRIN_UPDATE_GOLDEN=1 in the
// environment the committed file is written instead (and the check passes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Surface;

std::vector<uint8_t> encodePng565(const uint16_t* pixels, int width, int height, int stride);
// Empty string when equal (or updated), else what differs.
std::string compareWithGolden(const std::string& name, const Surface& surface);
// The same for a rectangle of 5:6:5 pixels (stride in pixels).
std::string compareWithGolden(const std::string& name, const uint16_t* pixels, int width, int height,
                              int stride);
// An 8-bit RGB PNG file (one a 5:6:5 picture was written to) back as 5:6:5 pixels; false when it
// cannot be read.
bool readPng565(const std::string& path, std::vector<uint16_t>& pixels, int& width, int& height);
