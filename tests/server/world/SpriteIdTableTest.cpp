// The flat id table behind the regions' lookups by sprite id.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "server/world/SpriteIdTable.h"

namespace {

struct Thing {
    int n;
};

// Random inserts and erases against a map, over key sets that spread (sequential ids), crowd
// (multiples of a power of two, which share the hash's low bits) or lie anywhere (negative, 0,
// the ends of int); every key is looked up after every change, so that an entry stranded behind
// a gap in its probe run, or moved before its home, shows at once.
TEST(SpriteIdTable, FollowsAMapThroughInsertsAndErases) {
    uint32_t seed = 17;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 4) % n;
    };
    std::vector<Thing> things(400);
    const std::vector<std::vector<int>> keySets = [&] {
        std::vector<int> sequential, crowded, anywhere = {0, INT_MIN, INT_MAX, -1, 1};
        for (int i = 1; i <= 300; i++) sequential.push_back(i);
        for (int i = 0; i < 300; i++) crowded.push_back(i << 20);
        while (anywhere.size() < 300) anywhere.push_back(static_cast<int>(rnd(UINT32_MAX)));
        return std::vector<std::vector<int>>{sequential, crowded, anywhere};
    }();
    for (const std::vector<int>& keys : keySets) {
        SpriteIdTable<Thing> table;
        std::unordered_map<int, std::pair<Thing*, int>> model;
        for (int step = 0; step < 6000; step++) {
            const int key = keys[rnd(static_cast<uint32_t>(keys.size()))];
            // Filling and emptying by turns, so that the table grows and runs come and go.
            const bool filling = rnd(100) < (step / 1000 % 2 ? 25u : 75u);
            auto* entry = table.find(key);
            ASSERT_EQ(entry != nullptr, model.count(key) == 1) << key;
            if (filling && !entry) {
                Thing* thing = &things[rnd(static_cast<uint32_t>(things.size()))];
                const int count = static_cast<int>(rnd(5)) + 1;
                table.insert(key, thing, count);
                model[key] = {thing, count};
            } else if (!filling && entry) {
                table.erase(entry);
                model.erase(key);
            }
            ASSERT_EQ(table.size(), static_cast<int>(model.size()));
            for (int k : keys) {
                const auto* found = table.find(k);
                const auto at = model.find(k);
                if (at == model.end()) {
                    ASSERT_EQ(found, nullptr) << "key " << k << " at step " << step;
                } else {
                    ASSERT_NE(found, nullptr) << "key " << k << " at step " << step;
                    EXPECT_EQ(found->id, k);
                    EXPECT_EQ(found->entity, at->second.first);
                    EXPECT_EQ(found->count, at->second.second);
                }
            }
        }
        table.clear();
        EXPECT_EQ(table.size(), 0);
        EXPECT_EQ(table.find(keys[0]), nullptr);
        table.insert(keys[0], &things[0], 1);
        EXPECT_EQ(table.find(keys[0])->entity, &things[0]);
    }
}

}  // namespace
