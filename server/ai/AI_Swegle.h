// The swegle: goes for the most wounded and answers no call.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Swegle : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onMoveFinished() override;
    void normalRules() override;
};
