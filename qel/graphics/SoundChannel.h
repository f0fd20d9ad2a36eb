// One sound of the engine: a buffer with the sound it holds, whether it plays, and the map
// positions it sounds from (none for a sound that is not placed on the map).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/SoundDevice.h"

struct SoundPosition {
    int x = 0;
    int y = 0;
};

class SoundChannel {
public:
    static constexpr size_t NAME_LIMIT = 259;

    bool hasPosition(int x, int y) const;
    void addPosition(int x, int y) { positions.push_back(SoundPosition{x, y}); }
    bool isPositional() const { return !positions.empty(); }
    // Stores the name, cut to NAME_LIMIT characters.
    void setName(const char* n);

    std::string name;
    std::unique_ptr<SoundBuffer> buffer;
    bool loaded = false;
    uint32_t startTick = 0;
    bool playing = false;
    int key = 0;  // keyed looping sounds: the client's sound number
    std::vector<SoundPosition> positions;
    int volume = 100;  // kept as the record has it; not used
};
