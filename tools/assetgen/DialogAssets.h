// The dialogs' placeholder pictures and tooltip files: the backgrounds 123, 124, 168 (420 × 420)
// and 207, 212 (420 × 245) and every picture button's up and down bitmap, as 8-bit BMP files
// under "Resources", and the six files of "tooltips" with a line of text for every keyword.
// The same bytes every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct DialogPictureSize {
    const char* name;
    int width, height;
};
// Every picture written, by resource name.
const std::vector<DialogPictureSize>& dialogPictureSizes();

// An 8-bit BMP file of the picture (width × height indexes, rows packed, top row first).
std::vector<uint8_t> encodeBmp8(int width, int height, const std::vector<uint8_t>& pixels);

// Writes the pictures under folder/Resources and the tooltip files under folder/tooltips.
bool writeDialogAssets(const std::string& folder);

}  // namespace assets
