// The monster brain: what the world, the heroes, the items and the message handlers tell a
// monster about what happened, and the decisions it takes in answer. A brain drives its body (the
// monster) only through the body's attacks and walks, and belongs to the group of the monster's
// source, which relays what happens to one member to the others.
//
// The brain owns no timer. Every walk it starts records why (the path reason); when the body's
// path ends it calls onPathEnded, which plans the next leg of a long walk or else runs
// onMoveFinished, which decides again by that reason alone. Entities are kept
// across events as sprite ids and looked up again in the body's region, so an entity that left
// or was deleted simply reads as gone.
//
// The operations of the toolkit answer 1 when they started (or kept) an attack or a walk and 0
// when they did nothing; a null entity answers 0. This base class gives every event its default
// reaction; the brains of the monster types derive from it. World thread only.
#pragma once

#include "server/ai/EntitySet.h"
#include "server/world/Location.h"

class AI_Group;
class Entity;
class Hero;
class Monster;
class PtrList;
class QEL_Pair;
class Treasure;

// Why a brain walks; onMoveFinished decides by it. The brains of the monster types pass further
// codes to the same operations.
enum PathReason {
    PATH_IDLE = 0,            // wandering, going home, following the leader
    PATH_ADJACENT_HERO = 1,   // to a hero standing next to the monster
    PATH_MELEE_ATTACKER = 3,  // to whoever struck it, and the re-approach after a walk
    PATH_SEEN_HERO = 8,       // to a hero seen close by
    PATH_GROUP_KILLER = 13,   // to the killer of a member
    PATH_MELEE_TARGET = 14,   // after the melee target that stepped away
    PATH_RANGED_TARGET = 15,  // after the ranged target
    PATH_TARGET_DIED = 17,    // to the next enemy after the melee target died
    PATH_TARGET_GONE = 18,    // to the next enemy after the target went
    PATH_TREASURE = 19,       // to a treasure
};

// What the brain is doing.
enum BrainState {
    BRAIN_IDLE = 0,
    BRAIN_MELEE = 1,
    BRAIN_RANGED = 3,
    BRAIN_WALKING = 4,
};

class AI_Monster {
public:
    // The brain of body in group (either may be null); the body's location now becomes its home.
    AI_Monster(Monster* body, AI_Group* group);
    virtual ~AI_Monster() = default;
    AI_Monster(const AI_Monster&) = delete;
    AI_Monster& operator=(const AI_Monster&) = delete;

    Monster* getBody() const { return body_; }
    AI_Group* getGroup() const { return group_; }
    const Location& getHome() const { return home_; }
    // The item the monster's source guards, or null; set once, right after the brain is made.
    // The brain reaches it through its group, which is told when the item leaves the world, so
    // the answer is null from then on.
    void setGuardTarget(Treasure* item) { guardsTreasure_ = item != nullptr; }
    Treasure* getGuardTarget() const;

    int getState() const { return state_; }
    // The sprite id of the entity attacked in the melee or ranged state, else 0.
    int getTargetId() const { return targetId_; }
    int getPathReason() const { return pathReason_; }
    // The sprite id of the entity the current walk leads to; 0 for a walk to a cell.
    int getPathTargetId() const { return pathTargetId_; }
    const EntitySet& meleeAttackers() const { return sets_.melee; }
    const EntitySet& missileAttackers() const { return sets_.missile; }
    const EntitySet& spellCasters() const { return sets_.spell; }
    const EntitySet& lostTargets() const { return sets_.lost; }
    // The two values the brains of some kinds give a meaning (chief, scout, pair number).
    int getAuxValue() const { return auxValue_; }
    int getAuxFlag() const { return auxFlag_; }

    // ---- Events. The monster lives unless said otherwise.
    // A hero attacked it in melee: recorded and relayed, and engaged unless the body is already
    // in its melee attack.
    virtual void onMeleeAttacked(Entity* attacker);
    // A hero started a missile attack on it: recorded and relayed.
    virtual void onTargeted(Entity* attacker);
    // It is the target of a spell: recorded and relayed.
    virtual void onSpellCastAt(Entity* caster);
    // Its melee target is no longer next to it when the blow is due: followed.
    virtual void onMeleeTargetLost(Entity* target);
    virtual void onTargetLost(Entity* target);
    virtual void onRangedTargetLost(Entity* target);
    // Relayed by the group: another member was attacked, shot at or cast at; nearbyEnemies holds
    // the enemies around it (valid during the call only) and count the group's running count of
    // members told.
    virtual void onGroupMemberAttacked(Entity* attacker, PtrList* nearbyEnemies, int* count) {
        (void)attacker, (void)nearbyEnemies, (void)count;
    }
    virtual void onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) {
        (void)attacker, (void)nearbyEnemies, (void)count;
    }
    virtual void onGroupMemberSpellCastAt(Entity* caster, PtrList* nearbyEnemies, int* count) {
        (void)caster, (void)nearbyEnemies, (void)count;
    }
    // A member was killed; the group target is its killer, whom an idle brain goes for.
    virtual void onGroupMemberKilled(Monster* victim);
    virtual void onHelpCall(Entity* enemy, Monster* caller) { (void)enemy, (void)caller; }
    // An entity of the region died: the brain forgets it, and looks for the next enemy when it
    // was the melee target.
    virtual void onEntityDied(Entity* entity);
    virtual void onEntityGone(Entity* entity);
    // A member left the group.
    virtual void onGroupMemberRemoved(Monster* member) { (void)member; }
    // The guarded item was taken by holder, or put down again.
    virtual void onTreasureTaken(Entity* holder, int* count) { (void)holder, (void)count; }
    virtual void onTreasureEvent(int* count) { (void)count; }
    // A hero came into view, took a step or started walking, or stopped walking: all three are
    // onHeroMoved here, which engages a hero within 11 cells when the brain is idle or walking.
    virtual void onHeroAppeared(Hero* hero);
    virtual void onHeroMoved(Hero* hero);
    virtual void onHeroStopped(Hero* hero);
    // The body's path has ended: a long walk goes on with its next leg, else onMoveFinished.
    void onPathEnded();
    // The walk has ended: the follow-up of the walk's reason.
    virtual void onMoveFinished();
    // The brain's first decision, once after spawning.
    virtual void onSpawned() {}
    // The monster survived a hit of that kind (magic: a negative amount raised its body points).
    virtual void onMeleeDamage(Entity* attacker, int amount) { (void)attacker, (void)amount; }
    virtual void onMissileDamage(Entity* attacker, int amount) { (void)attacker, (void)amount; }
    virtual void onMagicDamage(Entity* caster, int amount) { (void)caster, (void)amount; }

    // Idle wandering, asked for by the periodic monster passes: an idle living monster tries a
    // random cell within 4 cells in x and y, then one within 5.
    virtual void wander();

    // ---- Recording.
    void noteMeleeAttacker(Entity* entity);
    void noteMissileAttacker(Entity* entity);
    void noteSpellCaster(Entity* entity);
    void noteLostTarget(Entity* entity);
    // Out of the brain's and the group's sets; a pending blow on it is dropped and an attack on
    // it ends.
    void forgetEntity(Entity* entity);

    // ---- Queries.
    bool isMeleeTarget(const Entity* entity) const;
    bool isRangedTarget(const Entity* entity) const;
    // Brings the state up to date with the body's melee attack; 1 while it runs.
    int syncMeleeState();
    bool isFetchingTreasure() const;
    bool isLeader() const;
    int distanceFromHome() const;
    // The tier of a monster type that brains compare when they answer help calls; 0 for a type
    // outside 0..109.
    static int typeTier(int type);

    // ---- Attacks.
    int meleeIfAdjacent(Entity* entity);
    int rangedIfInRange(Entity* entity);
    int castIfInRange(Entity* entity);

    // ---- Walks. One path search reaches about 20 cells on open ground; a walk to a cell or
    // to the neighbours of a cell farther than that which cannot be planned at once goes in
    // legs: a walk to a cell some way along the straight line toward the goal, and on arrival
    // the same walk again. The brain stays walking with the walk's reason all along; anything
    // else it starts ends the long walk.
    // To the cell; the path target stays as it was.
    int walkToCell(int x, int y, int code);
    // Whether the current walk is a leg of a longer one, and its goal.
    bool walksInLegs(int& goalX, int& goalY) const;
    // To a free neighbour of the entity.
    int approachAdjacent(Entity* entity, int code);
    // To the free cell found near the entity.
    int approachNear(Entity* entity, int code);
    // To a free neighbour of the cell.
    int approachCell(int x, int y, int code);
    // To steps cells from the entity: away when nearer, toward it (stopping short) when farther.
    int keepDistance(Entity* entity, int code, int steps);
    // To a free cell at least minimumDistance from every one of the entities, else to the
    // farthest such cell seen when that is farther than where the monster stands.
    int moveAwayFrom(int count, Entity* const entities[], int minimumDistance, int code);
    // Toward home unless within slack cells of it (then the path is dropped and the answer is 1).
    int returnHome(int slack);
    // Toward the leader when it is more than distance away.
    int followLeader(int distance);

    // ---- Compound decisions; each stops at the first success.
    // Melee when adjacent, else a walk next to it, else near it.
    int engage(Entity* entity, int code);
    // The ranged attack when in range, else a walk next to or near it (casters only).
    int engageRanged(Entity* entity, int code);
    // Melee when adjacent, else a walk next to it.
    int attackOrApproach(Entity* entity, int code);
    // The first living player on a neighbour cell that can be attacked or approached.
    int attackAdjacentHero();
    // An adjacent hero, else the enemies within 14 steps (mode 1: the weakest first, mode 0: the
    // one found last first), else home when goHome.
    int attackNearby(int mode, int code, bool goHome);

    // ---- Enemy search: living heroes, then living player monsters other than the body, within
    // range diagonal steps, each added at the front (so in reverse order of finding).
    void collectEnemiesAt(PtrList& out, int x, int y, int range) const;
    void collectEnemies(PtrList& out, int range) const;
    // The living entity of the list that the others do not outlast in melee.
    static Entity* pickWeakestInMelee(PtrList& list);
    static Entity* pickWeakestInMelee(int count, Entity* const entities[]);

    // ---- Treasure.
    // Taken when it lies next to the monster (after dropping what it carries; 1), else a walk
    // toward it (0).
    int fetchTreasure(Treasure* item);
    int fetchNearestTreasure(int distance);
    // The treasure on the ground more than 6 cells from home and at most distance from the
    // monster, nearest first (the earlier on a tie), or null; the cell form takes more than 3.
    Treasure* findStrayTreasure(int distance) const;
    int findStrayTreasureCell(int distance, int& x, int& y) const;
    int fetchStrayTreasure(int distance);

protected:
    // The entity of the body's region with that sprite id, or null.
    Entity* lookUp(int spriteId) const;
    // A walk to the nearest reachable candidate: the path reason, the walking state and, when
    // pathTarget is not negative, the path target; 0 (nothing changed) when none is reachable.
    int startWalk(int count, const QEL_Pair* candidates, int code, int pathTarget);
    // The walk to the cell without legs.
    int walkToCellOnce(int x, int y, int code);
    // The spell-state guard of the kinds' own reactions: held → true; e is the ignored entity →
    // true; flee steps set → away from e by them (then cleared), true. The second form leaves out
    // the hold test.
    bool spellGuard(Entity* e);
    bool spellGuardEntity(Entity* e);
    // Reports a dead entity handed to a decision; the decision goes on.
    static void reportIfDead(const Entity* entity);

    Monster* body_;    // not owned
    AI_Group* group_;  // not owned: the source owns its group
    Location home_;
    AttackerSets sets_;
    int state_ = BRAIN_IDLE;
    int targetId_ = 0;
    bool guardsTreasure_ = false;
    int pathTargetId_ = 0;
    int pathReason_ = 0;
    // Not used here; the brains of the monster types keep their own meaning in them.
    int auxValue_ = 0;
    int auxFlag_ = 1;

private:
    // The entity of the walk's end, then attackNearby as the reason says.
    void followUpWalk(int code);
    // The first leg toward (x, y), when it is far enough for legs; 1 when one was started.
    int startLeg(int x, int y, int code, bool toNeighbour, int pathTarget);

    struct LongWalk {
        bool active = false;
        bool toNeighbour = false;  // approachCell rather than walkToCell
        int x = 0, y = 0;          // the goal
        int code = 0;
        int legX = 0, legY = 0;  // where the current leg ends
        int legs = 0;
    };
    LongWalk long_;
    int legsWalked_ = 0;  // while the next leg is planned
};

// A new brain for body by its monster type number, in group; never null. Types outside 0..109
// get this base brain. The caller stores it in the monster (Monster::setBrain).
AI_Monster* createBrain(Monster* body, int type, AI_Group* group);
