// The crackler: closes in on every hero it notices and answers its own kind and the lower tiers.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Crackler : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onMagicDamage(Entity* caster, int amount) override;
    void normalRules() override;

private:
    // Every hero event: one cell off the hero, then the decision.
    void onHeroNearby(Hero* hero) override;
};
