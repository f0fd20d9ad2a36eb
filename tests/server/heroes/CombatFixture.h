// Heroes and monsters fighting: the hero world with a Monsters table of every type row, monster
// types to spawn from, and a brain that writes down what it hears.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "qel/foundation/TimeReq.h"
#include "server/ai/AI_Monster.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "tests/server/heroes/HeroFixture.h"

// Writes down the damage notices and the lost targets.
class NoteBrain : public AI_Monster {
public:
    NoteBrain(Monster* body, std::vector<std::string>* notes) : AI_Monster(body, nullptr), notes_(notes) {}
    void onMeleeDamage(Entity*, int amount) override { note("melee " + std::to_string(amount)); }
    void onMissileDamage(Entity*, int amount) override { note("missile " + std::to_string(amount)); }
    void onMagicDamage(Entity*, int amount) override { note("magic " + std::to_string(amount)); }
    void onMeleeTargetLost(Entity*) override { note("lost"); }
    void onMeleeAttacked(Entity*) override { note("attacked"); }
    void onTargeted(Entity*) override { note("targeted"); }
    void onMoveFinished() override { note("arrived"); }

private:
    void note(const std::string& s) {
        if (notes_) notes_->push_back(s);
    }
    std::vector<std::string>* notes_;
};

class CombatFixture : public HeroFixture {
protected:
    static constexpr int TYPE_ROWS = 111;

    CombatFixture();

    // A type record of that number and name (kept for the fixture's life).
    MonsterType* type(int number, const char* name = "orc");
    // A monster of the type spawned at (x, y); the region owns it. Its brain notes into notes.
    Monster& spawn(int typeNumber, int x, int y);
    // Runs the queue after ms more milliseconds.
    void after(uint32_t ms) {
        clock.advance(ms);
        QEL_TimeReq::runDue();
    }
    // The messages of that type in msgs.
    static std::vector<HeroMsg> only(const std::vector<HeroMsg>& msgs, int type);

    std::deque<MonsterType> types;
    std::vector<std::string> notes;
};
