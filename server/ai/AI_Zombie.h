// The zombie: strikes back whatever holds it and follows a commanding leader.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Zombie : public AI_Template {
public:
    using AI_Template::AI_Template;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    // The group has a leader of a type that commands zombies.
    int leaderCommands() const;
    void normalRules() override;
};
