// A monster of a region: an entity whose kind, figure and statistics come from its monster type
// (a row of the Monsters table, named by the monster names table) and whose decisions its brain
// takes. The monster carries them out through its one action request: it walks its path step by
// step, waits for or goes around other figures, strikes in melee, casts its spell at a distance,
// carries one item, records who hurt it, dies and is removed.
//
// A monster made by its source (the full constructor) joins its region's monster list, is shown
// to the heroes there and, when it goes, leaves the list, is removed from their screens and tells
// its source. The bare monster (location only) has no type and joins no list: its statistics are
// 0 and the caller manages the lists; the seams of the brains and the path tests use it.
//
// World thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "server/world/Entity.h"
#include "server/world/IntClamp.h"

class AI_Monster;
class Hero;
class MonsterSource;
class MonsterType;
class Treasure;

// One attacker's damage on a monster.
struct monAttack {
    int attacker = -1;  // sprite id
    int total = 0;
    bool operator==(const monAttack&) const = default;
};

// Timer events of a monster (values of its action request).
enum MonsterAction {
    MONSTER_IDLE = 0,
    MONSTER_ATTACK = 1,
    MONSTER_MISSILE_ATTACK = 3,
    MONSTER_MOVE = 7,
    MONSTER_REROUTE = 8,
    MONSTER_DELETE = 9,
};

// The highest monster type number with a figure.
constexpr int LAST_MONSTER_FIGURE_TYPE = 109;

// The figure of a monster type number: graphic and variant. A type without one gives graphic -1
// and variant 0, each with its diagnostic.
int monsterGraphicOfType(int type);
int monsterVariantOfType(int type);

class Monster : public Entity {
public:
    // The bare monster: no type, no source, in no list.
    explicit Monster(const Location& location = Location());
    // A monster of that type (null: none) spawned by source as its kind 0..2: joins the region's
    // monster list and is shown with 0 body points, then with its maximum.
    Monster(const Location& location, MonsterType* type, MonsterSource* source, int kind);
    // Removal from the heroes' screens and the region's list, the source's notice (all only for a
    // listed monster); the brain and the carried item go with it.
    ~Monster() override;

    // ---- Type and figure.
    // The type number, -1 without a type.
    int getMonsterType() const;
    MonsterType* getMonsterTypeRecord() const { return monsterType_; }
    MonsterSource* getSource() const { return source_; }
    int getKind() const { return kind_; }
    int getGraphicId() const { return graphicId_; }
    // A transformation's new figure: the graphic id and the sprite's graphic.
    void setGraphicId(int graphic) { graphicId_ = graphic; }
    // Sets the stored body points (getBodyPoints adds the max-body-points modifier to them); a
    // spell's change and a brain's own healing.
    void setBodyPoints(int bodyPoints) { bodyPoints_ = bodyPoints; }

    // The brain, owned; setBrain deletes the one it replaces.
    AI_Monster* getBrain() const { return brain_; }
    void setBrain(AI_Monster* brain);

    // ---- Items.
    // The item the monster carries (owned), or null (one at a time).
    Treasure* getCarriedTreasure() const { return carried_; }
    void setCarriedTreasure(Treasure* item) { carried_ = item; }
    bool isCarryingTreasure() const { return carried_ != nullptr; }
    // Puts the carried item onto the drop cell nearest the monster's own.
    void dropCarriedTreasure();
    // The amount of carried gold, else 0.
    int lootableGold() const;

    // ---- Orders of the brain.
    // The first blow falls meleeFirstDelay ms later; the path is dropped. Repeating the order
    // for the target already under attack changes nothing.
    void startMeleeAttack(Entity* target);
    // The spell goes off 2 s later; the path stays, but no step is pending any more.
    void startMissileAttack(Entity* target);
    void cancelMeleeAttackOn(Entity* entity);
    bool isMeleeAttacking() const;
    bool isMissileAttacking() const;
    Entity* getMeleeTarget() const { return findInRegion(meleeTarget_); }
    Entity* getMissileTarget() const { return findInRegion(missileTarget_); }
    // The melee and the missile target's sprite ids (0: none).
    int getTargetId() const { return meleeTarget_; }
    int getRangedTargetId() const { return missileTarget_; }
    int getActionState() const { return actionState_; }
    // Drops what it carries, stops and is removed 15 s later.
    void die();

    // ---- Who hurt it.
    // The first record of that attacker, or null.
    monAttack* findAttackRecord(int attacker);
    // The record of the attacker, appended when there is none.
    monAttack& attackRecordOf(int attacker);
    const std::vector<monAttack>& getAttackList() const { return attackList_; }
    void clearAttackList() { attackList_.clear(); }

    // ---- Spell states the brains read: while the hold flag is set the brain ignores its events;
    // the brain ignores attacks by the ignored entity (-1: none), flees that many cells and casts
    // no spell while the block is set.
    int getHoldFlag() const { return holdFlag_; }
    void setHoldFlag(int flag) { holdFlag_ = flag; }
    int getIgnoredEntity() const { return ignoredEntity_; }
    void setIgnoredEntity(int spriteId) { ignoredEntity_ = spriteId; }
    int getFleeSteps() const { return fleeSteps_; }
    void setFleeSteps(int steps) { fleeSteps_ = steps; }
    int getSpellBlock() const { return spellBlock_; }
    void setSpellBlock(int block) { spellBlock_ = block; }
    int getUnreachable() const { return unreachable_; }
    void setUnreachable(int flag) { unreachable_ = flag; }

    // Modifiers the spells add to the statistics.
    int getMaxBodyPointsMod() const { return maxBodyPointsMod_; }
    void setMaxBodyPointsMod(int v) { maxBodyPointsMod_ = v; }
    int getStrengthMod() const { return strengthMod_; }
    void setStrengthMod(int v) { strengthMod_ = v; }
    int getConcentrationMod() const { return concentrationMod_; }
    void setConcentrationMod(int v) { concentrationMod_ = v; }
    int getDexterityMod() const { return dexterityMod_; }
    void setDexterityMod(int v) { dexterityMod_ = v; }
    int getAccuracyMod() const { return accuracyMod_; }
    void setAccuracyMod(int v) { accuracyMod_ = v; }
    int getDefenseMod() const { return defenseMod_; }
    void setDefenseMod(int v) { defenseMod_ = v; }
    int getWillPowerMod() const { return willPowerMod_; }
    void setWillPowerMod(int v) { willPowerMod_ = v; }

    // The brains' approach memo: an entity (kept as its sprite id, read back from the region) and
    // a distance; empty until a brain writes it.
    void setApproachMemo(const Entity* entity, int distance) {
        approachMemoId_ = entity ? entity->getSpriteId() : 0;
        approachMemoDistance_ = distance;
    }
    Entity* getApproachMemoEntity() const {
        return approachMemoId_ > 0 ? findInRegion(approachMemoId_) : nullptr;
    }
    int getApproachMemoDistance() const { return approachMemoDistance_; }

    // This monster should lead its group rather than the other: by type and body points within
    // one figure, else by the figures' ranks less the weaker types' deductions.
    bool outranks(const Monster& other) const;

    // ---- Queries of the brains.
    // A path to (x, y) and the walk started; 0 when there is no path.
    int moveTo(int x, int y);
    // The region's heroes, in its list's order, within maxDistance of (x, y) or of the monster;
    // at most maxCount of them. The result is their number.
    int heroesNear(Hero** out, int x, int y, int maxDistance, int maxCount) const;
    int heroesInRange(Hero** out, int maxDistance, int maxCount) const;
    // The heroes on the four edge-sharing neighbour cells.
    int adjacentEntities(Hero* out[4]) const;
    // The nearest item lying in the region within maxDistance (the earlier one on a tie), or null.
    Treasure* findNearestTreasure(int maxDistance) const;

    // Shows the monster to the hero's client; nothing for a hero without a client.
    virtual void sendAppearanceTo(Hero* hero);

    // ---- Entity operations.
    void callback(int code) override;
    int spellToHit(Entity* target) override;
    int meleeDamage(Entity* target) override;
    int meleeDamageEstimate(Entity* target) override;
    int missileDamage(Entity*) override { return 0; }
    int spellDamage(Entity* target) override;
    int secondarySpellDamage(Entity*) override { return 0; }
    int missileDamageEstimate(Entity*) override { return 0; }
    int spellDamageEstimate(Entity*) override { return 0; }
    int takeDamage(int amount) override;
    int pathSearchLimit() override { return noPathFound_ ? 10 : 40; }
    int baseMoveDelay() override;
    Monster* asMonster() override { return this; }
    void stopMoving() override;
    void stopAndClearPath() override;
    void continuePath() override;
    void startMoving() override;
    int takeTreasure(Treasure* item) override;
    int releaseTreasure(Treasure* item) override;
    int addGold(Treasure* item) override;
    int pickUpGold(Treasure*) override { return 0; }
    int addSpellGem(Treasure* item) override { return addGold(item); }
    int getAccuracy() override { return column(7) + accuracyMod_; }
    int getDefense() override { return column(8) + defenseMod_; }
    int getStrength() override { return column(6) + strengthMod_; }
    int getConcentration() override { return column(9) + concentrationMod_; }
    int getDexterity() override { return column(5) + dexterityMod_; }
    int getWillPower() override { return column(10) + willPowerMod_; }
    int getSpellNumber() override { return column(11); }
    int getSpellGraphic() override { return column(12); }
    int getBodyPoints() override { return clampInt64(int64_t{bodyPoints_} + maxBodyPointsMod_); }
    int getMaxBodyPoints() override;

private:
    // Monsters table cell of the type's row; 0 without a type.
    int column(int c) const;
    void scheduleAction(int code, int delayMs);
    // The melee blow, the spell at a distance, one step, the reroute.
    void meleeBlow();
    void spellAtDistance();
    void step();
    void rerouteStep();
    // Takes the first step of the path (free of entities): advance, move, SPRITE_MOVE, then the
    // next step or the brain's notice that the walk is over.
    void takeStep(int x, int y);
    void moveFinished();

    bool listed_ = false;
    int unreachable_ = 0;
    MonsterSource* source_ = nullptr;  // not owned
    int kind_ = 0;
    int graphicId_ = -1;
    AI_Monster* brain_ = nullptr;
    Treasure* carried_ = nullptr;
    int actionState_ = MONSTER_IDLE;
    int meleeTarget_ = 0;
    int missileTarget_ = 0;
    std::vector<monAttack> attackList_;
    int maxBodyPointsMod_ = 0;
    int strengthMod_ = 0;
    int concentrationMod_ = 0;
    int dexterityMod_ = 0;
    int accuracyMod_ = 0;
    int defenseMod_ = 0;
    int willPowerMod_ = 0;
    int holdFlag_ = 0;
    int fleeSteps_ = 0;
    int ignoredEntity_ = -1;
    int spellBlock_ = 0;
    int approachMemoId_ = 0;
    int approachMemoDistance_ = 0;
    MonsterType* monsterType_ = nullptr;  // not owned: the names table keeps its records
};
