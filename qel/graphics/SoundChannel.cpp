/*
 * Looks up a sound's map positions by exact match and turns a null name into an empty one.
 */
#include "qel/graphics/SoundChannel.h"

bool SoundChannel::hasPosition(int x, int y) const {
    for (const SoundPosition& p : positions)
        if (p.x == x && p.y == y) return true;
    return false;
}

void SoundChannel::setName(const char* n) {
    name.assign(n ? n : "");
    if (name.size() > NAME_LIMIT) name.resize(NAME_LIMIT);
}
