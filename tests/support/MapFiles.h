// Map files for tests: a patterned map with records, its file on disk, and raw map images word
// by word for the reader's damaged-file cases.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CompressedFile;
class ShapeMap;

// A width x height map, map value 7: cell i has walk value (i % 5 != 0), layer 0 drawn on every
// cell (table 1, shape i), layer 1 on every third cell (table 2, shape 1000 + i), layer 2 never.
// links, sources and npcs records are added in order (so the map lists them newest first):
// link k at half-grid cell 3 * k + 1 named "Link<k>" to "Dest<k>"; source k at half-grid cell
// 5 * k + 2 with key "ab" and level k + 1; NPC k at half-grid (k + 1, k + 2) with role
// 100 + k, the last one role 9999 when peaceful.
std::unique_ptr<ShapeMap> patternedMap(int width, int height, int links = 0, int sources = 0, int npcs = 0,
                                       bool peaceful = false);

// Writes the map with ShapeMap::write and compressAndFlush to the path; false when it failed.
bool storeMap(const ShapeMap& map, const std::string& path);
// Reads the map file at the path, lets edit change it and writes it back; false when the file
// could not be read or written.
bool editMapFile(const std::string& path, const std::function<void(ShapeMap&)>& edit);

// A raw map image built field by field.
class MapImage {
public:
    MapImage& word(uint32_t v);
    MapImage& words(std::initializer_list<uint32_t> vs);
    MapImage& text(const std::string& s);  // compressed-file string: size with NUL, bytes, NUL
    // count cells of walk 1, no layers drawn.
    MapImage& plainCells(int count);
    // A link record of the given half-grid cell with empty strings and zero ints.
    MapImage& link(int cell, const std::string& name = "L");
    MapImage& npc(int x, int y, int role, const std::string& name);
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    // The image as an in-memory compressed file, cursor at 0.
    std::unique_ptr<CompressedFile> file() const;

private:
    std::vector<unsigned char> bytes_;
};
