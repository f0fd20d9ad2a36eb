// What the client's benchmarks share: a base folder for their files, the server's message
// fields written as the wire has them, and a feed of whole messages through the client's own
// handlers (the game loop's path without a transport).
#pragma once

#include <string>
#include <vector>

#include "OrrinClient/GameMessages.h"

namespace client_bench {

inline std::string& folder() {
    static std::string f;
    return f;
}
inline const char* base() {
    return folder().c_str();
}

using Bytes = std::vector<unsigned char>;
inline void pushInt(Bytes& b, int v) {
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<unsigned char>((static_cast<unsigned>(v) >> (8 * k)) & 0xFF));
}
inline void pushString(Bytes& b, const std::string& s) {
    pushInt(b, static_cast<int>(s.size()) + 1);
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
// Hands each message to its handler; a byte without one is skipped, a short message ends it.
inline void feed(const Bytes& bytes) {
    int p = 0;
    const int n = static_cast<int>(bytes.size());
    while (p < n) {
        game_messages::Handler h = game_messages::find(bytes[static_cast<size_t>(p)]);
        if (!h) {
            ++p;
            continue;
        }
        const int used = h(bytes.data() + p, n - p);
        if (used <= 0) return;
        p += used;
    }
}

}  // namespace client_bench
