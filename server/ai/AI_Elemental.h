// The elemental: strikes near casters, casts at far ones, answers its own kind and the lower tiers.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Elemental : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onMagicDamage(Entity* caster, int amount) override;
    void normalRules() override;
};
