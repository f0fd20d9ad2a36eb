// The pool of points the stat and skill point screens share, each screen's view of what is left
// and what each has spent since the last apply, and the skills the skill screen lists. One
// object for the client (ClientGlobals::points), fresh with every ClientGlobals.
#pragma once

#include <vector>

class CSkill;

struct PointPool {
    int pointsLeft = 0;
    int statPointsSpent = 0;
    int skillPointsLeft = 0;
    int skillPointsSpent = 0;
    int skillPointsAvailable = 0;
    // 1 after the pool went to the skill screen, until the next apply.
    int fromSkillScreen = 0;
    // The skill screen's rows in order; the skills belong to the received skill list.
    std::vector<CSkill*> skillPointList;
};
