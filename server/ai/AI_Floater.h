// The floater: calls for help rather than strike back, answers its own kind by type and distance.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Floater : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void normalRules() override;
};
