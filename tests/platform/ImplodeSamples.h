// Sample inputs for the implode codec's tests and benchmark: the shapes of data that travel in
// frames (texts, message records, incompressible bytes) at the sizes that matter to framing.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace implode_samples {

// Strings words together by draws from a seeded mt19937, whose sequence the C++ standard fixes, so
// the same n and seed give the same bytes on every platform. With only 21 words to choose from,
// short repeats come up often. A change to the list or to the number of draws changes the samples
// built from it.
inline std::vector<uint8_t> textLike(size_t n, uint32_t seed = 7) {
    static const char* words[] = {"the",      "goblin", "sword",  "of",    "ancient", "Haldor", "quest",
                                  "merchant", "gold",   "pieces", "you",   "have",    "found",  "a",
                                  "dark",     "cave",   "north",  "river", "magic",   "scroll", "and"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        // The plain modulo keeps the sample reproducible; a standard distribution may give
        // different values from one library to the next.
        s += words[rng() % (sizeof words / sizeof *words)];
        s += (rng() % 9 == 0) ? ". " : " ";
    }
    // The loop stops at or past n, so the copy takes exactly n bytes and may end in the middle of
    // a word. For n = 0 the loop never runs and the result is empty.
    return std::vector<uint8_t>(s.begin(), s.begin() + static_cast<long>(n));
}

// Prose as the NPC and quest texts are written: a wide vocabulary, few long repeats.
inline std::vector<uint8_t> proseLike(size_t n) {
    // For an n beyond the length of this passage the text starts over, so a longer sample gains
    // repeats a whole passage apart.
    static const char* text =
        "Welcome, traveller. Few come this far north since the bridge at Kelmar fell into the river, "
        "and fewer still leave with their purses full. If it is work you seek, speak with the smith "
        "by the eastern gate; he has lost three apprentices to the wolves this winter and pays well "
        "for pelts. Should you prefer quieter trade, the widow Ansel keeps a shop of curious herbs "
        "behind the temple, though I would not drink anything she brews after sundown. The old keep "
        "on the hill has been dark for twelve years. Some say the baron's steward still walks its "
        "halls, counting coins that were spent long ago; others swear they have seen green fire "
        "burning in the highest window. I have never climbed that path myself, and I do not intend "
        "to. Bring me the silver amulet from the crypt beneath the keep and I will teach you the "
        "words that open the sealed door in the mountain pass. Be warned: the skeletons below do "
        "not rest, and the goblin chief who took the south road has sworn to hang every stranger "
        "he finds. Take bread, take rope, and take a friend if you have one. When you return, if "
        "you return, ask for me at the inn of the Broken Oar. My name is Tessaly, and I remember "
        "every debt, paid or unpaid. The harvest was poor, the tax collectors were not, and the "
        "miller swears his wheel turns backwards on nights of the full moon. Believe what you like. "
        "Only do not wander past the standing stones after dark, for the marsh lights there have "
        "led better adventurers than you into water deeper than any well. ";
    // Appends whole passages until n is reached; the copy below then cuts the last one to size.
    std::string s;
    while (s.size() < n) s += text;
    return std::vector<uint8_t>(s.begin(), s.begin() + static_cast<long>(n));
}

// Batches of small messages as a server sends them: a type byte, little-endian ints with
// small values and ids, now and then a short counted string.
inline std::vector<uint8_t> recordLike(size_t n, uint32_t seed = 11) {
    // The records draw from this one generator in a fixed order, so adding, dropping or moving a
    // draw changes the bytes that follow it.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    // Writes the low byte first whatever the host's byte order: 1000 (0x3E8) becomes E8 03 00 00.
    auto putInt = [&](uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    };
    uint32_t id = 1000;
    while (v.size() < n) {
        // A record without a name takes 1 + 4 * 4 = 17 bytes. Types run from 40 to 43 and ids from
        // 1000 to 1015, so the upper bytes of the ids hardly vary and the records resemble each
        // other.
        v.push_back(static_cast<uint8_t>(40 + rng() % 4));
        putInt(id + rng() % 16);
        putInt(rng() % 60);
        putInt(rng() % 80);
        // The first draw makes about a third of these fields zero. The second draw is made only
        // for the others, so the number of draws differs from record to record.
        putInt(rng() % 3 == 0 ? 0 : rng() % 200);
        if (rng() % 4 == 0) {
            static const char* names[] = {"Orc", "Goblin Chief", "Skeleton", "Wolf"};
            std::string name = names[rng() % 4];
            // The count includes the terminating zero: "Orc" is written as 4, its three letters
            // and a 0, which makes that record 17 + 8 = 25 bytes long.
            putInt(static_cast<uint32_t>(name.size() + 1));
            v.insert(v.end(), name.begin(), name.end());
            v.push_back(0);
        }
    }
    // The last record usually runs past n and is cut here, perhaps inside a field, so a reader
    // can't expect the batch to end on a whole record.
    v.resize(n);
    return v;
}

// Keeps the low eight bits of each draw. The bytes have almost no repeats to find, so the codec
// has to store them at a cost above their own size.
inline std::vector<uint8_t> randomBytes(size_t n, uint32_t seed = 3) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// The name goes into the trace of a failing check, so it should tell the samples apart.
struct Sample {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Both the round-trip tests and the cross-checks run over this list, so a sample added here is
// tried in each mode and dictionary size there. The empty sample stands for the smallest possible
// input; tests that can't use it skip it.
inline std::vector<Sample> crossCheckSamples() {
    std::vector<Sample> s;
    s.push_back({"empty", {}});
    s.push_back({"one_byte", {0x41}});
    s.push_back({"text_127", textLike(127)});
    s.push_back({"text_128", textLike(128)});
    s.push_back({"records_2028", recordLike(2028)});
    s.push_back({"text_2028", textLike(2028, 5)});
    s.push_back({"records_700", recordLike(700, 2)});
    s.push_back({"random_2028", randomBytes(2028)});
    s.push_back({"zeros_2028", std::vector<uint8_t>(2028, 0)});
    std::vector<uint8_t> all;
    // 3 * 256 = 768 bytes. The first round holds each value once and so has nothing to match; the
    // later rounds repeat it at a distance of 256.
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    s.push_back({"every_byte_value", all});
    // Well beyond the largest dictionary of 4096 bytes, so the early text drops out of reach while
    // the later text is packed.
    s.push_back({"long_text_20000", textLike(20000, 9)});
    return s;
}

}  // namespace implode_samples
