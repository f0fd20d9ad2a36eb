// Which brain the factory gives each monster type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "server/ai/AI_Brognab.h"
#include "server/ai/AI_Cloud_Giant.h"
#include "server/ai/AI_Crackler.h"
#include "server/ai/AI_Dragon.h"
#include "server/ai/AI_Elemental.h"
#include "server/ai/AI_Floater.h"
#include "server/ai/AI_Gargoyle.h"
#include "server/ai/AI_Ghoul.h"
#include "server/ai/AI_Goblin.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Hammet.h"
#include "server/ai/AI_Kobold.h"
#include "server/ai/AI_Lava_Giant.h"
#include "server/ai/AI_Lich.h"
#include "server/ai/AI_Lizcanth.h"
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
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

// One inclusive range of type numbers and the brain class it should get. It holds a pointer
// because type_info cannot be copied; the objects behind typeid last for the whole program, so the
// pointer stays valid.
struct Expected {
    int first, last;
    const std::type_info* brain;
};

// The type table as players meet it.
const Expected TABLE[] = {
    {0, 3, &typeid(AI_Nit)},
    {4, 7, &typeid(AI_Kobold)},
    {8, 11, &typeid(AI_Goblin)},
    {40, 43, &typeid(AI_Ghoul)},
    {24, 27, &typeid(AI_Scevan)},
    {28, 31, &typeid(AI_Hammet)},
    {44, 47, &typeid(AI_Lizcanth)},
    {12, 15, &typeid(AI_Skeleton)},
    {16, 19, &typeid(AI_Brognab)},
    {20, 23, &typeid(AI_Floater)},
    {32, 35, &typeid(AI_Zombie)},
    {36, 39, &typeid(AI_Ogre)},
    {48, 51, &typeid(AI_Gargoyle)},
    {52, 55, &typeid(AI_Swegle)},
    {56, 59, &typeid(AI_Elemental)},
    {60, 63, &typeid(AI_Whirlwind)},
    {64, 67, &typeid(AI_Crackler)},
    {68, 71, &typeid(AI_Vampire)},
    {72, 74, &typeid(AI_Stone_Giant)},
    {75, 77, &typeid(AI_Lava_Giant)},
    {78, 80, &typeid(AI_Cloud_Giant)},
    {81, 85, &typeid(AI_Lich)},
    {86, 92, &typeid(AI_Dragon)},
    {93, 93, &typeid(AI_Rogue_Fire_Mage)},
    {101, 101, &typeid(AI_Rogue_Fire_Mage)},
    {109, 109, &typeid(AI_Rogue_Fire_Mage)},
    {94, 94, &typeid(AI_Rogue_Earth_Mage)},
    {102, 102, &typeid(AI_Rogue_Earth_Mage)},
    {95, 95, &typeid(AI_Rogue_Air_Mage)},
    {103, 103, &typeid(AI_Rogue_Air_Mage)},
    {96, 96, &typeid(AI_Rogue_Mentor)},
    {104, 104, &typeid(AI_Rogue_Mentor)},
    {97, 97, &typeid(AI_Rogue_Paladin)},
    {105, 105, &typeid(AI_Rogue_Paladin)},
    {98, 98, &typeid(AI_Rogue_Knight)},
    {106, 106, &typeid(AI_Rogue_Knight)},
    {99, 99, &typeid(AI_Rogue_Reaver)},
    {107, 107, &typeid(AI_Rogue_Reaver)},
    {100, 100, &typeid(AI_Rogue_Elf)},
    {108, 108, &typeid(AI_Rogue_Elf)},
};

const std::type_info& expectedFor(int type) {
    // The ranges do not overlap and together cover 0 to 109, so the order of rows has no effect on
    // the answer. For example 74 matches the row 72 to 74 and 75 the next one. From 93 on the
    // classes repeat every 8 numbers: 93, 101 and 109 share one.
    for (const Expected& e : TABLE)
        if (type >= e.first && type <= e.last) return *e.brain;
    // Reached for 110 and 200. Because the table has no gaps, a row deleted by mistake would make
    // its types expect the base class and fail against the factory.
    return typeid(AI_Monster);
}

}  // namespace

TEST(BrainFactory, EveryTypeGetsItsBrainAndTypesAbove109TheBase) {
    // Map, region and group are built in the order they refer to each other, and destroyed in
    // reverse after the last monster has gone.
    ShapeMap map(100, 10, 3);
    Region region(&map, "Den");
    AI_Group group(&region);
    // Tests 0 to 110, so the first number past the table is included, and then 200 as one far
    // beyond it. The vector returned by the lambda lives until the loop ends.
    for (int type : [] {
             std::vector<int> types;
             for (int t = 0; t <= 110; t++) types.push_back(t);
             types.push_back(200);
             return types;
         }()) {
        SCOPED_TRACE(type);
        // A new monster for each type, gone at the end of the pass, so the same cell can be used
        // again.
        Monster m(Location(&region, 4, 5));
        AI_Monster* brain = createBrain(&m, type, &group);
        // Must come before typeid(*brain), which throws on a null pointer.
        ASSERT_NE(brain, nullptr);
        // From here the monster owns the brain and deletes it, so the loop has no delete of its
        // own.
        m.setBrain(brain);
        // For a class with virtual methods, typeid of the object gives its real class. The match
        // is exact: a brain derived from the expected class fails too. Comparing names as strings
        // puts both class names in a failure message.
        EXPECT_EQ(std::string(typeid(*brain).name()), std::string(expectedFor(type).name()));
        EXPECT_EQ(brain->getBody(), &m);
        EXPECT_EQ(brain->getGroup(), &group);
    }
}
