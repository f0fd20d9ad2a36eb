/*
 * Writes a set of dialog pictures as 8-bit BMP files, and the tooltip texts that go with them. For
 * each listed size, writeDialogAssets picks a painter by the first character of the name, hands
 * the painter's palette indexes to encodeBmp8 and saves the result. The painters and writePalette
 * share one agreement: the palette is two ramps of 128 colours, and a pixel is a base of 0 or 128
 * plus a shade of 0..127. Patterns depend on name and size alone, so each run draws the same
 * pictures. The first failure is logged and ends the run, leaving the files already written.
 */
#include "tools/assetgen/DialogAssets.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "client/dialogs/DialogTooltips.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"

namespace assets {
namespace {

// BMP fields are little-endian, whatever the host's byte order.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    unsigned char b[4];
    storeLE32(v, b);
    out.insert(out.end(), b, b + 4);
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Indexes 0..127 run from dark brown to parchment, 128..255 from slate to pale blue.
void writePalette(std::vector<uint8_t>& out) {
    // Dividing by 127 makes both ends of a ramp exact: index 0 is (60, 40, 20) and index 127 is
    // (230, 210, 160). The second ramp ends at (220, 230, 250), so each value fits a byte.
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        if (i < 128) {
            r = 60 + i * 170 / 127, g = 40 + i * 170 / 127, b = 20 + i * 140 / 127;
        } else {
            int k = i - 128;
            r = 40 + k * 180 / 127, g = 50 + k * 180 / 127, b = 80 + k * 170 / 127;
        }
        // BMP palette entries are stored blue, green, red and a zero byte.
        out.push_back(static_cast<uint8_t>(b));
        out.push_back(static_cast<uint8_t>(g));
        out.push_back(static_cast<uint8_t>(r));
        out.push_back(0);
    }
}

// This is the 32-bit FNV-1a hash; the multiplication is meant to wrap. The cast keeps the result
// the same whether char is signed or not.
uint32_t nameSeed(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return h;
}

// A background: a soft woven texture inside a darker frame, different for each number.
std::vector<uint8_t> background(const char* name, int w, int h) {
    const uint32_t seed = nameSeed(name);
    const int base = (seed & 1) ? 128 : 0;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            int v;
            // The frame is 6 pixels wide and brightens inwards from 20 to 60. The texture inside
            // lies between 90 and 90 + 22 + 8 = 120, so a shade never leaves its half of the
            // palette.
            if (edge < 6)
                v = 20 + edge * 8;
            else
                v = 90 + static_cast<int>(((x * 7 + y * 3 + (seed >> 3)) % 23) + ((x / 14 + y / 14) % 2) * 8);
            px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(base + std::min(v, 127));
        }
    return px;
}

// A button: a bevelled plate, lit from the top left when up and from the bottom right when
// down, with a stripe pattern of its own name across the middle.
std::vector<uint8_t> button(const char* name, int w, int h) {
    const size_t len = std::strlen(name);
    const bool down = len && name[len - 1] == 'D';
    // The last letter is left out of the seed, so OK1U and OK1D get the same colours and stripes
    // and differ only in their shading.
    const uint32_t seed = nameSeed(std::string(name, len ? len - 1 : 0).c_str());
    const int base = (seed & 2) ? 128 : 0;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = down ? 55 : 80;
            const bool topLeft = x < 3 || y < 3, bottomRight = x >= w - 3 || y >= h - 3;
            if (topLeft && !bottomRight) v = down ? 25 : 120;
            // Comes after the top left test, so the two corners where the edges meet take the
            // bottom right shade.
            if (bottomRight) v = down ? 120 : 25;
            // Stripes are 4 pixels wide in every 12, shifted by 0..6 pixels by the name. For a
            // height of 29 they cover rows 10 to 19.
            if (!topLeft && !bottomRight && y > h / 3 && y < h - h / 3 && ((x + (seed % 7)) / 4) % 3 == 0)
                v = down ? 90 : 40;
            px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(base + v);
        }
    return px;
}

bool ensureFolder(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Makes each parent in turn: "a/b" gives "a", then "a/b". The results of mkdir are ignored
        // because a folder may already exist; the stat at the end decides.
        if (i == path.size() || path[i] == '/')
            if (!part.empty()) ::mkdir(part.c_str(), 0755);
        if (i < path.size()) part += path[i];
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeBytes(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may fail only when it is flushed.
    return std::fclose(f) == 0 && ok;
}

bool isBackground(const char* name) {
    return name[0] >= '0' && name[0] <= '9';
}

}  // namespace

const std::vector<DialogPictureSize>& dialogPictureSizes() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<DialogPictureSize> sizes = [] {
        std::vector<DialogPictureSize> s = {
            {"123", 420, 420}, {"124", 420, 420}, {"168", 420, 420}, {"207", 420, 245}, {"212", 420, 245}};
        static const char* small[] = {"OK1U",     "OK1D",     "CANCEL1U", "CANCEL1D", "OK2U", "OK2D",
                                      "CANCEL2U", "CANCEL2D", "YES1U",    "YES1D",    "NO1U", "NO1D",
                                      "YES2U",    "YES2D",    "NO2U",     "NO2D"};
        for (const char* n : small) s.push_back({n, 86, 29});
        static const char* wide[] = {"QUESTU",  "QUESTD",  "LOGU",    "LOGD",
                                     "CHANGEU", "CHANGED", "FAMILYU", "FAMILYD"};
        for (const char* n : wide) s.push_back({n, 198, 45});
        s.push_back({"SENDCHATU", 231, 33});
        s.push_back({"SENDCHATD", 231, 33});
        s.push_back({"CHATCLEARU", 231, 33});
        s.push_back({"CHATCLEARD", 230, 33});
        return s;
    }();
    return sizes;
}

// Expects width × height indexes, top row first, and does not check the size.
std::vector<uint8_t> encodeBmp8(int width, int height, const std::vector<uint8_t>& pixels) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 86 takes 88, while 420 stays as it
    // is.
    const int stride = (width + 3) & ~3;
    // File header, info header and 256 palette entries of 4 bytes make 1078. An 86 × 29 button is
    // therefore 1078 + 88 × 29 = 3630 bytes long.
    const uint32_t dataOffset = 14 + 40 + 1024;
    const uint32_t fileSize = dataOffset + static_cast<uint32_t>(stride) * height;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, fileSize);
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // no compression
    put32(out, static_cast<uint32_t>(stride) * height);
    put32(out, 3780);  // 96 dpi
    put32(out, 3780);
    put32(out, 256);
    put32(out, 0);
    writePalette(out);
    // A positive height in the header means that the bottom row is stored first.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), static_cast<size_t>(stride - width), 0);
    }
    return out;
}

bool writeDialogAssets(const std::string& folder) {
    const std::string pictures = folder + "/Resources", tips = folder + "/tooltips";
    if (!ensureFolder(pictures) || !ensureFolder(tips)) {
        diagErr("assetgen: cannot make %s or %s\n", pictures.c_str(), tips.c_str());
        return false;
    }
    for (const DialogPictureSize& p : dialogPictureSizes()) {
        const auto px =
            isBackground(p.name) ? background(p.name, p.width, p.height) : button(p.name, p.width, p.height);
        const auto bytes = encodeBmp8(p.width, p.height, px);
        const std::string path = pictures + "/" + p.name + ".bmp";
        if (!writeBytes(path, bytes.data(), bytes.size())) {
            diagErr("assetgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    for (const DialogTooltipFile& f : dialogTooltipFiles()) {
        std::string text;
        // Each keyword takes two lines, the keyword itself and then its text.
        for (const TooltipKeyword& k : *f.keywords)
            text += std::string(k.keyword) + "\nWhat the " + k.keyword + " control does\n";
        const std::string path = tips + "/" + f.name;
        if (!writeBytes(path, text.data(), text.size())) {
            diagErr("assetgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace assets
