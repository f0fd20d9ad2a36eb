// The gargoyle: looks 20 cells for heroes and follows a commanding leader.
#pragma once

#include "server/ai/AI_Template.h"

class AI_Gargoyle : public AI_Template {
public:
    AI_Gargoyle(Monster* body, AI_Group* group) : AI_Template(body, group) {}

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override;
    void onSpellCastAt(Entity* caster) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onMoveFinished() override;
    void onMissileDamage(Entity* attacker, int amount) override;
    void onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) override;
    void onGroupMemberSpellCastAt(Entity* caster, PtrList* nearbyEnemies, int* count) override;
    void onGroupMemberRemoved(Monster* member) override;
    // The group has a leader of a type that commands gargoyles.
    int leaderCommands() const;
    void normalRules() override;

    // How far its decision looks for heroes.
    int heroSearchRange = 20;
};
