/*
 * Builds message payloads byte by byte and runs them through the client's handlers, and writes the
 * placeholder pictures that the view needs into the temporary base. A payload's fields are
 * appended in call order; feed() looks up a handler by the type byte and moves on by the bytes the
 * handler reports, and download(), placeHero() and appear() are ready-made payloads on top of it.
 * The client map outlives a fixture, so it is reset at both ends of a test. Table writers share
 * the set and slot numbering, so file names and picture numbers must change together.
 */
#include "tests/client/view/ViewFixture.h"

#include <cstdio>
#include <cstring>

#include "OrrinClient/GameMessages.h"
#include "client/view/ClientMap.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "tools/assetgen/PictureAssets.h"

// Four bytes, lowest first: 287 (0x11F) goes out as 1F 01 00 00. The unsigned cast makes -1 four
// FF bytes.
Payload& Payload::i(int v) {
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
    return *this;
}

// The length counts the closing zero: "Mob" is sent as 4, then its three letters and 0; an empty
// text is 1 and a 0.
Payload& Payload::s(const std::string& text) {
    i(static_cast<int>(text.size()) + 1);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
}

ViewFixture::ViewFixture() {
    resetClientMap();
    for (const char* folder :
         {"Pshapes", "Pshapes/Char", "Pshapes/Misc", "Pshapes/Npc", "Pshapes/Wrld", "Misc"})
        gfx.base().makeFolder(folder);
    initialUpdate();
    // Drops the types recorded during start-up, so a test's first sentTypes() begins with its own
    // messages.
    takeSentTypes();
}

ViewFixture::~ViewFixture() {
    resetClientMap();
}

namespace {
void saveTable(QEL_PicTable& table, const std::string& name) {
    std::string path = "Pshapes\\" + name;
    table.save(path.c_str());
}
}  // namespace

// Sets run six to a character: character 2, action 3 is set 15, slot 302, file char0015.ptb.
// Direction 2, frame 5 lies at place 37, and the bounds of 8 and 16 keep larger arguments inside
// the 128 places.
void ViewFixture::writeCharTable(int character, int action, int frames, int directions) {
    const int set = character * 6 + action;
    const int slot = 287 + set;
    FileCache cache(1);
    QEL_PicTable table(&cache, 8 * 16);
    for (int d = 0; d < directions && d < 8; ++d)
        for (int f = 0; f < frames && f < 16; ++f)
            table.setShape(d * 16 + f, assets::figureFrame(slot, d, f));
    char name[48];
    std::snprintf(name, sizeof name, "Char\\char%04d.ptb", set);
    saveTable(table, name);
}

void ViewFixture::writeCharacter(int character) {
    for (int a = 0; a < 6; ++a) writeCharTable(character, a);
}

void ViewFixture::writePalette(int character, int variant) {
    PcxImage picture;
    picture.width = picture.height = 2;
    picture.pixels.assign(4, 1);
    std::memcpy(picture.palette, assets::palette(), sizeof picture.palette);
    // Colour 0 stays as it is. The old red is saved first because the next line overwrites it; the
    // sum wraps at 256, so red 200 with variant 2 gives green 24.
    for (int k = 1; k < 256; ++k) {
        PaletteEntry& e = picture.palette[k];
        const uint8_t r = e.red;
        e.red = e.blue, e.blue = e.green, e.green = static_cast<uint8_t>(r + 40 * variant);
    }
    char name[64];
    // Named after the character's first set: character 2, variant 1 is pal0012_1.pcx.
    std::snprintf(name, sizeof name, "Pshapes\\Misc\\pal%04d_%d.pcx", character * 6, variant);
    picture.save(name);
}

void ViewFixture::writeTable(int slot, int count, bool objects) {
    FileCache cache(1);
    QEL_PicTable table(&cache, count);
    for (int k = 0; k < count; ++k)
        table.setShape(k, objects ? static_cast<QEL_Shape*>(assets::objectShape(slot, k))
                                  : static_cast<QEL_Shape*>(assets::groundTile(slot, k)));
    const std::string name = assets::slotDiskName(slot);
    // The slot's disk name carries its own folder, which need not be among those the constructor
    // made.
    gfx.base().makeFolder("Pshapes/" + name.substr(0, name.rfind('/')));
    saveTable(table, name);
}

void ViewFixture::writeNpcTable(int type, int count) {
    const int slot = 1241 + type;
    FileCache cache(1);
    QEL_PicTable table(&cache, count);
    // Picture 37 is direction 2, frame 5; past 128 pictures the directions start over, so 130 is
    // direction 0, frame 2.
    for (int k = 0; k < count; ++k) table.setShape(k, assets::figureFrame(slot, k / 16 % 8, k % 16));
    saveTable(table, assets::slotDiskName(slot));
}

void ViewFixture::writeNpcPalette() {
    PcxImage picture;
    picture.width = picture.height = 2;
    picture.pixels.assign(4, 1);
    std::memcpy(picture.palette, assets::palette(), sizeof picture.palette);
    picture.save("Misc\\npc03.pcx");
}

int ViewFixture::feed(const std::vector<unsigned char>& bytes) {
    int p = 0;
    const int n = static_cast<int>(bytes.size());
    while (p < n) {
        game_messages::Handler h = game_messages::find(bytes[static_cast<size_t>(p)]);
        if (!h) {
            // A byte without a handler is stepped over singly and still counts as consumed.
            ++p;
            continue;
        }
        // The handler sees its own type byte first, and its result must include that byte, or the
        // next lookup would start inside the message.
        int used = h(bytes.data() + p, n - p);
        if (used <= 0) break;
        p += used;
    }
    return p;
}

int ViewFixture::feed(const Payload& p) {
    return feed(p.bytes);
}

void ViewFixture::download(int width, int height, const std::vector<std::vector<int>>& tiles,
                           const std::string& name) {
    Payload start;
    start.type(MsgType::MAP_START).ints({width, height, 0}).s(name).i(static_cast<int>(tiles.size()));
    feed(start);
    Payload batch;
    // Each record must hold at least four numbers. The last byte is the cell's walk value, 1 for
    // every tile here.
    for (const auto& t : tiles) batch.type(MsgType::MAP_TILE).i(t[0]).byte(t[1]).i(t[2]).i(t[3]).byte(1);
    batch.type(MsgType::MAP_TILE).i(0).byte(123).i(0).i(0).byte(0);
    feed(batch);
    Payload end;
    end.type(MsgType::MAP_TILE).i(0).byte(124).i(0).i(0).byte(0);
    // 7 is the map's id.
    end.type(MsgType::MAP_COMPLETE).ints({7, 0, 0});
    feed(end);
}

void ViewFixture::placeHero(int id, int col, int row, int character, int velocity) {
    feed(Payload().type(MsgType::HERO_PLACED).ints({id, col, row, character, 0, velocity, 0}));
}

void ViewFixture::appear(int id, int col, int row, int character, int palette, int kind) {
    feed(Payload()
             .type(MsgType::SPRITE_APPEAR)
             .ints({id, col, row, character, palette, 0, kind})
             .s("Mob")
             .ints({3, 40}));
}
