// The lizcanth: a group elects a scout, who stays at home, and a chief, whom the others keep
// within 3 cells of; the chiefs record the way home, band by band, for every lizcanth to walk
// back along.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Lizcanth : public AI_Template {
public:
    AI_Lizcanth(Monster* body, AI_Group* group) : AI_Template(body, group) { auxFlag_ = 0; }

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onGroupMemberKilled(Monster* victim) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onSpawned() override;
    void onMissileDamage(Entity* attacker, int amount) override;
    void normalRules() override;

    // Toward home: straight within 15 cells (slack 6), else to the route point one band nearer
    // home; 1 when a walk started (or home was reached).
    virtual int routeHome();
    // A chief's random step, the others' keeping close to the chief; idle and alive only.
    virtual void roam();

    bool isChief() const { return auxFlag_ != 0; }
    int isScout = 0;
    int farFromHome = 0;

private:
    void onHeroNearby(Hero* hero) override;
    bool leads() const { return isChief() || isScout; }
    void recordRoutePoint();
    Monster* chief() const;
    static AI_Lizcanth* brainOf(Monster* m);
};
