// The lava giant: casts beyond 6 cells, heals itself and answers the greater giants.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Lava_Giant : public AI_Template {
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
