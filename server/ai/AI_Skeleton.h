// The skeleton: strikes back whatever holds it and answers the higher tiers.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Skeleton : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void normalRules() override;
};
