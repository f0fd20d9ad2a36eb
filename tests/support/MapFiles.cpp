/*
 * Supplies maps for tests at two levels. patternedMap, storeMap and editMapFile work through
 * ShapeMap, so their files have the form its own writer gives them. MapImage instead appends raw
 * fields to a byte vector without checking them, which lets a test build images the writer would
 * not produce, and file() copies the result into a CompressedFile.
 */
#include "tests/support/MapFiles.h"

#include <cstring>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MapNpc.h"
#include "server/world/ShapeMap.h"

namespace {
// A name with a number, built in place (GCC 12 misreports the concatenation of a literal and a
// temporary string).
QEL_String numbered(const char* prefix, int n) {
    std::string text(prefix);
    text += std::to_string(n);
    return QEL_String(text.c_str());
}
}  // namespace

std::unique_ptr<ShapeMap> patternedMap(int width, int height, int links, int sources, int npcs,
                                       bool peaceful) {
    auto map = std::make_unique<ShapeMap>(width * height, width, 7);
    for (int i = 0; i < width * height; i++) {
        ShapeMapCell& c = map->cell(i);
        // Cells 0, 5, 10 and so on are the ones that cannot be walked on.
        if (i % 5 == 0) c.setWalkable(0);
        c.setLayer(0, 1, i);
        if (i % 3 == 0) c.setLayer(1, 2, 1000 + i);
    }
    for (int k = 0; k < links; k++) {
        auto* link = new RegionMapLink;
        link->setCell(3 * k + 1);
        link->setString(RegionMapLink::NAME, numbered("Link", k));
        link->setString(RegionMapLink::DEST_MAP, numbered("Dest", k));
        link->setString(RegionMapLink::DEST_LINK, "Arrive");
        // The remaining strings carry their own index, such as "s5", so a mix-up of two fields
        // shows.
        for (int s = 5; s < RegionMapLink::STRINGS; s++) link->setString(s, numbered("s", s));
        // Link 2 holds 23 in its int 3; values stay distinct between links as long as a link has
        // at most ten ints.
        for (int v = 0; v < RegionMapLink::INTS; v++) link->setInt(v, 10 * k + v);
        map->replaceLink(link);
    }
    for (int k = 0; k < sources; k++) map->setMonsterSource(5 * k + 2, "ab", k + 1);
    for (int k = 0; k < npcs; k++) {
        // With peaceful set and three NPCs, the roles are 100, 101 and PEACEFUL_ROLE.
        const int role = (peaceful && k == npcs - 1) ? ShapeMap::PEACEFUL_ROLE : 100 + k;
        map->addNpc(new MapNpc(numbered("Npc", k), role, k, k + 1, k + 2));
    }
    return map;
}

bool storeMap(const ShapeMap& map, const std::string& path) {
    std::unique_ptr<CompressedFile> file(map.write());
    return file->compressAndFlush(path.c_str()) == 0;
}

bool editMapFile(const std::string& path, const std::function<void(ShapeMap&)>& edit) {
    CompressedFile file(path.c_str());
    // Both early returns come before storeMap, so a file that cannot be read as a map is left as
    // it was.
    if (!file.hasImage()) return false;
    ShapeMap map(nullptr, file, "edited");
    if (!map.isValid()) return false;
    edit(map);
    return storeMap(map, path);
}

MapImage& MapImage::word(uint32_t v) {
    unsigned char b[4];
    // The low byte comes first: 1 is stored as 1 0 0 0.
    storeLE32(v, b);
    bytes_.insert(bytes_.end(), b, b + 4);
    return *this;
}

MapImage& MapImage::words(std::initializer_list<uint32_t> vs) {
    for (uint32_t v : vs) word(v);
    return *this;
}

MapImage& MapImage::text(const std::string& s) {
    // The length counts the closing NUL, so "ab" is stored as 3 0 0 0 'a' 'b' 0, and an empty
    // string still takes five bytes.
    word(static_cast<uint32_t>(s.size() + 1));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    bytes_.push_back(0);
    return *this;
}

MapImage& MapImage::plainCells(int count) {
    for (int i = 0; i < count; i++) {
        // Each cell takes 20 bytes: these four, three layer words of all ones, and a zero word.
        bytes_.insert(bytes_.end(), {1, 255, 255, 255});
        for (int l = 0; l < 3; l++) word(0xFFFFFFFFu);
        word(0);
    }
    return *this;
}

MapImage& MapImage::link(int cell, const std::string& name) {
    word(static_cast<uint32_t>(cell));
    text(name);
    // The name is the first of eleven strings, and ten ints follow. With the name "L" the record
    // is 4 + 6 + 50 + 40 = 100 bytes.
    for (int s = 1; s < 11; s++) text("");
    for (int v = 0; v < 10; v++) word(0);
    return *this;
}

MapImage& MapImage::npc(int x, int y, int role, const std::string& name) {
    words({static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(role), 1});
    return text(name);
}

std::unique_ptr<CompressedFile> MapImage::file() const {
    auto f = std::make_unique<CompressedFile>(static_cast<int>(bytes_.size()));
    // The copy is skipped for an empty image, whose data() may be null.
    if (!bytes_.empty()) std::memcpy(f->getImage(), bytes_.data(), bytes_.size());
    f->setCursor(0);
    return f;
}
