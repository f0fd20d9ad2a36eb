// The scevan: the scevans of a group elect a chief (the highest tier within 19 cells) and the
// others keep within 4 cells of it.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Scevan : public AI_Template {
public:
    AI_Scevan(Monster* body, AI_Group* group) : AI_Template(body, group) { auxFlag_ = 0; }

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onGroupMemberKilled(Monster* victim) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onSpawned() override;
    void onMissileDamage(Entity* attacker, int amount) override;
    void normalRules() override;

    bool isChief() const { return auxFlag_ != 0; }

private:
    // The election over the scevans within 19 cells, starting from chief (may be null): the
    // first becomes chief when there is none, a higher tier takes over.
    void elect(Monster* chief);
    static AI_Scevan* brainOf(Monster* m);
};
