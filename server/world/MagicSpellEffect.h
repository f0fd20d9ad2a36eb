// A timed spell effect: what takes back a temporary change that a spell made to an entity (a
// lowered or raised statistic, or a hero's self-transformation). The spell engine makes one per
// change and hands it to its target, which owns it; each effect has its own time request, so an
// entity's steps, attacks, casts, respawn and other effects never take its place. When the
// request fires the effect undoes its change on its own target and frees itself; an entity that
// goes first frees the effects it still holds, and they never fire.
//
// World thread only.
#pragma once

#include "qel/foundation/TimeReq.h"

class Entity;

class MagicSpellEffect : public QEL_Callback {
public:
    // What firing takes back.
    enum Kind {
        // amount is subtracted from statistic statIndex (a hero's spell bonus field, a
        // monster's stat modifier).
        STAT_CHANGE,
        // The hero takes back its saved figure.
        TRANSFORMATION_END,
    };

    MagicSpellEffect(Entity* target, Kind kind, int spell, int statIndex, int amount);
    ~MagicSpellEffect() override = default;

    // Hands the effect to its target and schedules it that many seconds from now with the
    // target's next effect value.
    void start(int seconds);
    // Fired by the time-request queue: undoes the change, then the effect frees itself.
    void callback(int code) override;

    Kind getKind() const { return kind_; }
    int getSpell() const { return spell_; }
    int getStatIndex() const { return statIndex_; }
    int getAmount() const { return amount_; }
    int getTargetId() const { return targetId_; }
    int isHeroTarget() const { return heroTarget_; }
    const QEL_TimeReq& request() const { return request_; }

private:
    Entity* target_;  // owns this effect
    Kind kind_;
    int spell_;
    int statIndex_;
    int amount_;
    int targetId_;
    int heroTarget_;
    QEL_TimeReq request_;
};

// Adds delta to statistic m (0 Body, 1 Strength, 2 Dexterity, 3 Accuracy, 4 Defense,
// 5 Concentration, 6 Will Power; 7 Mana for heroes) of the entity: a hero's spell bonus field,
// a monster's stat modifier (0 being its max-body-points modifier). False (nothing changed) for
// any other index. Heroes are not recalculated here.
bool addToSpellStat(Entity* entity, int m, int delta);
