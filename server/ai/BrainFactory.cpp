// Which brain drives which monster type: the one place that knows.
#include "server/ai/AI_Monster.h"
#include "server/ai/AI_Rogue_Reaver.h"

namespace {

using Maker = AI_Monster* (*)(Monster*, AI_Group*);

template <typename Brain>
AI_Monster* make(Monster* body, AI_Group* group) {
    return new Brain(body, group);
}

struct Row {
    int first, last;
    Maker maker;
};

// Brains of types not listed here are still the base brain.
constexpr Row TYPES[] = {
    {99, 99, make<AI_Rogue_Reaver>},
    {107, 107, make<AI_Rogue_Reaver>},
};

}  // namespace

AI_Monster* createBrain(Monster* body, int type, AI_Group* group) {
    for (const Row& row : TYPES)
        if (type >= row.first && type <= row.last) return row.maker(body, group);
    return new AI_Monster(body, group);
}
