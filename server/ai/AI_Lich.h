// The lich: guards slip seven times in ten; it flees with gold, casts at who closes in.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Lich : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onMagicDamage(Entity* caster, int amount) override;
    // The body's approach memo: 1 when it holds hero at a greater distance than d (kept);
    // otherwise (hero, d) is recorded and the answer is 0.
    int isClosingIn(Hero* hero, int d);
    void normalRules() override;
};
