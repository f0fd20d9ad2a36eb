// The hammet: hammets pair up; one partner guards home and attacks heroes that come near it,
// the other keeps within 2 cells of its partner.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Hammet : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onGroupMemberKilled(Monster* victim) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onSpawned() override;
    void onMissileDamage(Entity* attacker, int amount) override;
    void normalRules() override;

    int pairNumber() const { return auxValue_; }
    bool isGuardian() const { return auxFlag_ != 0; }

private:
    void onHeroNearby(Hero* hero) override;
    // Pairs with the first unpaired hammet of the group (which may be itself); the partner
    // guards when its graphic id is at least `graphic`.
    void pairUp(int graphic);
    static AI_Hammet* brainOf(Monster* m);
};
