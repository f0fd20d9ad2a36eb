// The rogue knight: strikes what is near and fetches stray treasure when nothing is about.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Rogue_Knight : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onMissileDamage(Entity* attacker, int amount) override;
    void onMagicDamage(Entity* caster, int amount) override;
    void normalRules() override;
};
