/*
 * Loads dialog pictures on first request and answers later requests from a map keyed by name.
 * Failures are stored as null entries, so the file is tried once per name until the map is
 * cleared.
 */
#include "client/dialogs/DialogPictures.h"

#include <map>
#include <memory>

#include "platform/log/Diag.h"

namespace {
std::map<std::string, std::unique_ptr<LoadedPicture>>& cache() {
    static std::map<std::string, std::unique_ptr<LoadedPicture>> pictures;
    return pictures;
}
}  // namespace

std::string dialogPictureFile(const std::string& name) {
    return "Resources\\" + name + ".bmp";
}

const LoadedPicture* dialogPicture(const std::string& name) {
    auto it = cache().find(name);
    if (it != cache().end()) return it->second.get();
    std::vector<uint8_t> bytes;
    const std::string file = dialogPictureFile(name);
    auto picture = std::make_unique<LoadedPicture>();
    std::string why;
    if (!readWholeFile(file.c_str(), bytes)) {
        picture.reset();
    } else if (!readBmpPicture(bytes.data(), bytes.size(), *picture, why) || picture->bitsPerPixel != 8) {
        // Reached only when the file was read; a missing one gets no message here. The reason is
        // empty when the bitmap parsed but has another depth.
        diagOut("%s is no 8-bit bitmap%s%s\n", file.c_str(), why.empty() ? "" : ": ", why.c_str());
        picture.reset();
    }
    // A missing picture is not looked for again.
    return cache().emplace(name, std::move(picture)).first->second.get();
}

// Pointers handed out earlier dangle after this, since the map owns the pictures.
void clearDialogPictures() {
    cache().clear();
}
