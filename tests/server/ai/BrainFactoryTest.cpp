// Which brain the factory gives each monster type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "server/ai/AI_Group.h"
#include "server/ai/AI_Rogue_Reaver.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

struct Expected {
    int first, last;
    const std::type_info* brain;
};

// The type table as players meet it.
const Expected TABLE[] = {
    {99, 99, &typeid(AI_Rogue_Reaver)},
    {107, 107, &typeid(AI_Rogue_Reaver)},
};

const std::type_info& expectedFor(int type) {
    for (const Expected& e : TABLE)
        if (type >= e.first && type <= e.last) return *e.brain;
    return typeid(AI_Monster);
}

}  // namespace

TEST(BrainFactory, EveryTypeGetsItsBrainAndTypesAbove109TheBase) {
    ShapeMap map(100, 10, 3);
    Region region(&map, "Den");
    AI_Group group(&region);
    for (int type : [] {
             std::vector<int> types;
             for (int t = 0; t <= 110; t++) types.push_back(t);
             types.push_back(200);
             return types;
         }()) {
        SCOPED_TRACE(type);
        Monster m(Location(&region, 4, 5));
        AI_Monster* brain = createBrain(&m, type, &group);
        ASSERT_NE(brain, nullptr);
        m.setBrain(brain);
        EXPECT_EQ(std::string(typeid(*brain).name()), std::string(expectedFor(type).name()));
        EXPECT_EQ(brain->getBody(), &m);
        EXPECT_EQ(brain->getGroup(), &group);
    }
}
