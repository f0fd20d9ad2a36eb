// A headless client with its start-up run, for the world view's tests: small picture tables of
// the placeholder art written on demand into the temporary base, payload builders, and a feed
// that hands a payload's messages to the client's handlers one by one.
#pragma once

#include <string>
#include <vector>

#include "tests/OrrinClient/ClientFixture.h"

// One payload of messages, built field by field.
class Payload {
public:
    Payload& type(int t) { return byte(t); }
    Payload& byte(int b) {
        bytes.push_back(static_cast<unsigned char>(b));
        return *this;
    }
    Payload& i(int v);
    Payload& ints(std::initializer_list<int> values) {
        for (int v : values) i(v);
        return *this;
    }
    Payload& s(const std::string& text);
    Payload& add(const Payload& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    std::vector<unsigned char> bytes;
};

class ViewFixture : public ClientFixture {
public:
    ViewFixture();
    ~ViewFixture();

    // A character's picture table for one action: frames pictures for each of the first
    // `directions` directions (16 places a direction; the missing ones empty).
    void writeCharTable(int character, int action, int frames = 16, int directions = 8);
    // Every action of a character, 16 frames a direction.
    void writeCharacter(int character);
    // The palette picture of a character's variant v: the set's palette with its colours turned.
    void writePalette(int character, int variant);
    // A table of count pictures in slot (ground tiles, or map objects when objects is set).
    void writeTable(int slot, int count, bool objects = false);
    // An NPC table of count figure frames (slot 1241 + type).
    void writeNpcTable(int type, int count);
    // The NPC palette picture.
    void writeNpcPalette();

    // Hands every message of the payload to its handler; the bytes consumed in all (a handler's
    // 0 ends the walk there).
    int feed(const Payload& p);
    int feed(const std::vector<unsigned char>& bytes);

    // The download of a width × height map with the given tile records (cell, layer, table,
    // shape), in one batch, then its completion.
    void download(int width, int height, const std::vector<std::vector<int>>& tiles = {},
                  const std::string& name = "TestMap");
    // The own hero placed at a fine cell.
    void placeHero(int id, int col, int row, int character = 0, int velocity = 10);
    void appear(int id, int col, int row, int character, int palette = 0, int kind = 1);

    // The types of the messages sent since the last call.
    std::vector<int> sentTypes() { return takeSentTypes(); }
};
