// The rogue elf: shoots first, strikes what comes close and runs from stronger heroes when hurt.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Rogue_Elf : public AI_Template {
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

private:
    // A strike within closeCells, a cast, a strike within midCells; 1 when a strike started.
    int shoot(Entity* e, int d, int closeCells, int midCells);
};
