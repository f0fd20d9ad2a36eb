// Which brain drives which monster type: the one place that knows.
#include "server/ai/AI_Brognab.h"
#include "server/ai/AI_Cloud_Giant.h"
#include "server/ai/AI_Crackler.h"
#include "server/ai/AI_Dragon.h"
#include "server/ai/AI_Elemental.h"
#include "server/ai/AI_Floater.h"
#include "server/ai/AI_Gargoyle.h"
#include "server/ai/AI_Ghoul.h"
#include "server/ai/AI_Goblin.h"
#include "server/ai/AI_Hammet.h"
#include "server/ai/AI_Kobold.h"
#include "server/ai/AI_Lava_Giant.h"
#include "server/ai/AI_Lich.h"
#include "server/ai/AI_Lizcanth.h"
#include "server/ai/AI_Monster.h"
#include "server/ai/AI_Nit.h"
#include "server/ai/AI_Ogre.h"
#include "server/ai/AI_Rogue_Air_Mage.h"
#include "server/ai/AI_Rogue_Earth_Mage.h"
#include "server/ai/AI_Rogue_Elf.h"
#include "server/ai/AI_Rogue_Fire_Mage.h"
#include "server/ai/AI_Rogue_Knight.h"
#include "server/ai/AI_Rogue_Mentor.h"
#include "server/ai/AI_Rogue_Paladin.h"
#include "server/ai/AI_Rogue_Reaver.h"
#include "server/ai/AI_Scevan.h"
#include "server/ai/AI_Skeleton.h"
#include "server/ai/AI_Stone_Giant.h"
#include "server/ai/AI_Swegle.h"
#include "server/ai/AI_Vampire.h"
#include "server/ai/AI_Whirlwind.h"
#include "server/ai/AI_Zombie.h"

namespace {

using Maker = AI_Monster* (*)(Monster*, AI_Group*);

// Gives each brain class a plain function of the Maker signature, so the table can hold them side
// by side. A class used here must derive from AI_Monster and be constructible from a body and a
// group.
template <typename Brain>
AI_Monster* make(Monster* body, AI_Group* group) {
    // Allocated with new and handed out as a raw pointer; nothing here keeps or frees it.
    return new Brain(body, group);
}

// The rows run without gap or overlap from 0 to 109. Types 93 to 100 and 101 to 108 go through the
// same eight brains in the same order.
struct Row {
    // Both ends belong to the row, so a row for a single type repeats its number, as 93 does.
    int first, last;
    Maker maker;
};

// Types above the table get the base brain.
constexpr Row TYPES[] = {
    {0, 3, make<AI_Nit>},
    {4, 7, make<AI_Kobold>},
    {8, 11, make<AI_Goblin>},
    {12, 15, make<AI_Skeleton>},
    {16, 19, make<AI_Brognab>},
    {20, 23, make<AI_Floater>},
    {24, 27, make<AI_Scevan>},
    {28, 31, make<AI_Hammet>},
    {32, 35, make<AI_Zombie>},
    {36, 39, make<AI_Ogre>},
    {40, 43, make<AI_Ghoul>},
    {44, 47, make<AI_Lizcanth>},
    {48, 51, make<AI_Gargoyle>},
    {52, 55, make<AI_Swegle>},
    {56, 59, make<AI_Elemental>},
    {60, 63, make<AI_Whirlwind>},
    {64, 67, make<AI_Crackler>},
    {68, 71, make<AI_Vampire>},
    {72, 74, make<AI_Stone_Giant>},
    {75, 77, make<AI_Lava_Giant>},
    {78, 80, make<AI_Cloud_Giant>},
    {81, 85, make<AI_Lich>},
    {86, 92, make<AI_Dragon>},
    {93, 93, make<AI_Rogue_Fire_Mage>},
    {94, 94, make<AI_Rogue_Earth_Mage>},
    {95, 95, make<AI_Rogue_Air_Mage>},
    {96, 96, make<AI_Rogue_Mentor>},
    {97, 97, make<AI_Rogue_Paladin>},
    {98, 98, make<AI_Rogue_Knight>},
    {99, 99, make<AI_Rogue_Reaver>},
    {100, 100, make<AI_Rogue_Elf>},
    {101, 101, make<AI_Rogue_Fire_Mage>},
    {102, 102, make<AI_Rogue_Earth_Mage>},
    {103, 103, make<AI_Rogue_Air_Mage>},
    {104, 104, make<AI_Rogue_Mentor>},
    {105, 105, make<AI_Rogue_Paladin>},
    {106, 106, make<AI_Rogue_Knight>},
    {107, 107, make<AI_Rogue_Reaver>},
    {108, 108, make<AI_Rogue_Elf>},
    // The lich's figure, the fire mage's brain.
    {109, 109, make<AI_Rogue_Fire_Mage>},
};

}  // namespace

// The brain is picked by type alone; body and group are only passed on to the constructor. Type 84
// falls in the row 81 to 85 and gets AI_Lich.
AI_Monster* createBrain(Monster* body, int type, AI_Group* group) {
    // The first matching row wins, so an overlapping row added later in the table would be hidden
    // by the earlier one.
    for (const Row& row : TYPES)
        if (type >= row.first && type <= row.last) return row.maker(body, group);
    // Reached by negative types as well as by those from 110 on, so the caller gets a brain for
    // any number.
    return new AI_Monster(body, group);
}
