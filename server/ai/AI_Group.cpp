/*
 * Passes events from one monster of a group to the brains of the others and keeps what those
 * brains consult: leader, guarded item, last killer and attacker sets. The three attack methods
 * all go through relayAttack, which hands the living members' brains a running count and an enemy
 * list that they may change, so the order of telling decides who gets which role. The killer and
 * the attacker are recorded before the brains hear, since they can read them back from the group.
 * Links with treasures run both ways and are undone on both sides.
 */
#include "server/ai/AI_Group.h"

#include <algorithm>

#include "platform/log/DiagGate.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/Monster.h"

namespace {

// Enemies collected around an attacked member for the others to weigh.
constexpr int RELAY_ENEMY_STEPS = 20;
// Players cause the leader notices by attacking, so the lines pass a gate.
DiagGate leaderNoticeLines;

}  // namespace

template <class Tell>
void AI_Group::eachMember(Tell tell) const {
    for (PtrListItem* n = members_.first(); n;) {
        auto* m = static_cast<Monster*>(n->getPointer());
        n = n->next();  // a brain may act on the group while it is told
        tell(m);
    }
}

AI_Group::~AI_Group() {
    if (guardedTreasure_) guardedTreasure_->dropGuard(this);
    std::vector<Treasure*> items;
    // Swapping the list into a local keeps the loop valid even if guarding_ changes while the
    // items drop the guard.
    items.swap(guarding_);
    for (Treasure* item : items) item->dropGuard(this);
}

void AI_Group::guardingTreasure(Treasure* item) {
    if (item && std::find(guarding_.begin(), guarding_.end(), item) == guarding_.end())
        guarding_.push_back(item);
}

void AI_Group::setGuardedTreasure(Treasure* item) {
    if (item == guardedTreasure_) return;
    if (guardedTreasure_) {
        // The item no longer tells the group anything, so the group forgets it wholly.
        guardedTreasure_->dropGuard(this);
        guarding_.erase(std::remove(guarding_.begin(), guarding_.end(), guardedTreasure_), guarding_.end());
    }
    guardedTreasure_ = item;
    if (item) item->addGuard(this);
}

void AI_Group::guardedTreasureGone(Treasure* item) {
    if (item == guardedTreasure_) guardedTreasure_ = nullptr;
    guarding_.erase(std::remove(guarding_.begin(), guarding_.end(), item), guarding_.end());
}

void AI_Group::addMember(Monster* member) {
    if (!member) return;
    members_.addTail(member);
    if (!leader_ || member->outranks(*leader_)) leader_ = member;
}

void AI_Group::removeMember(Monster* member) {
    if (!member || !members_.find(member)) return;
    members_.remove(member);
    // The leaver is already off the list, so it does not hear of its own removal.
    eachMember([member](Monster* m) {
        if (m->getBrain()) m->getBrain()->onGroupMemberRemoved(member);
    });
    if (leader_ != member) return;
    // Cleared first, so the first member in list order starts as the candidate and later ones
    // replace it only by outranking it. An emptied group ends with no leader.
    leader_ = nullptr;
    eachMember([this](Monster* m) {
        if (!leader_ || m->outranks(*leader_)) leader_ = m;
    });
}

void AI_Group::memberKilled(Entity* killer, Monster* victim) {
    // Set before the brains are told, because they may look the killer up through getGroupTarget,
    // as the kobold does. Without a killer the target becomes 0 rather than staying on the
    // previous one.
    groupTargetId_ = killer ? killer->getSpriteId() : 0;
    eachMember([victim](Monster* m) {
        if (m != victim && !m->isDead() && m->getBrain()) m->getBrain()->onGroupMemberKilled(victim);
    });
}

void AI_Group::treasureDropped(Treasure* item) {
    if (!item || item != guardedTreasure_) return;
    int count = 0;
    // The count goes up before a brain hears and is shared by pointer, so a brain can lower it to
    // pass its turn on: a leader that lowers 1 to 0 lets the next member see 1 again.
    auto tell = [&count](Monster* m) {
        count++;
        if (!m->isDead() && m->getBrain()) m->getBrain()->onTreasureEvent(&count);
    };
    if (leader_ && !leader_->isDead()) tell(leader_);
    eachMember([&](Monster* m) {
        if (m != leader_) tell(m);
    });
}

void AI_Group::treasureTaken(Treasure* item, Entity* taker) {
    if (!item || item != guardedTreasure_ || !taker) return;
    int count = 0;
    auto tell = [&](Monster* m) {
        count++;
        if (!m->isDead() && m->getBrain()) m->getBrain()->onTreasureTaken(taker, &count);
    };
    eachMember([&](Monster* m) {
        if (m != leader_) tell(m);
    });
    if (leader_) tell(leader_);
}

void AI_Group::relayAttack(Monster* member, Entity* attacker, AttackKind kind) {
    if (!attacker) return;
    EntitySet& set = kind == AttackKind::Melee     ? sets_.melee
                     : kind == AttackKind::Missile ? sets_.missile
                                                   : sets_.spell;
    // An attacker that hits, shoots and hits again is relayed three times, since it sits in only
    // one set at a time.
    if (set.contains(attacker)) return;
    // One list serves the whole relay, so what one brain removes or reorders is what the next one
    // gets.
    PtrList enemies;
    if (member && member->getBrain()) member->getBrain()->collectEnemies(enemies, RELAY_ENEMY_STEPS);
    sets_.record(set, attacker);
    int count = 0;
    auto tell = [&](Monster* m) {
        // With members A to D, D leading and A attacked, B hears 1, C hears 2 and D hears 3,
        // unless a brain lowers the count.
        count++;
        AI_Monster* brain = m->isDead() ? nullptr : m->getBrain();
        if (!brain) return;
        if (kind == AttackKind::Melee) brain->onGroupMemberAttacked(attacker, &enemies, &count);
        if (kind == AttackKind::Missile) brain->onGroupMemberTargeted(attacker, &enemies, &count);
        if (kind == AttackKind::Spell) brain->onGroupMemberSpellCastAt(attacker, &enemies, &count);
    };
    eachMember([&](Monster* m) {
        if (m != member && m != leader_) tell(m);
    });
    // The leader hears last.
    Monster* leader = leader_;
    if (!leader || leader == member) return;
    if (kind == AttackKind::Melee) leaderNoticeLines.out("NOTIFYING GROUP LEADER OF ATTACK ON GROUP...\n");
    if (kind == AttackKind::Missile)
        leaderNoticeLines.out("NOTIFYING GROUP LEADER OF MISSILE ATTACK ON GROUP...\n");
    tell(leader);
}

void AI_Group::memberAttacked(Monster* member, Entity* attacker) {
    relayAttack(member, attacker, AttackKind::Melee);
}

void AI_Group::memberTargeted(Monster* member, Entity* attacker) {
    relayAttack(member, attacker, AttackKind::Missile);
}

void AI_Group::memberSpellCastAt(Monster* member, Entity* caster) {
    relayAttack(member, caster, AttackKind::Spell);
}

void AI_Group::memberLostTarget(Monster* member, Entity* target) {
    (void)member;
    // An entity is in one set at most, so recording it as lost also lets its next attack be
    // relayed afresh.
    sets_.record(sets_.lost, target);
}

void AI_Group::callForHelp(Entity* enemy, Monster* caller) {
    eachMember([&](Monster* m) {
        if (m != caller && !m->isDead() && m->getBrain()) m->getBrain()->onHelpCall(enemy, caller);
    });
}

void AI_Group::forgetEntity(Entity* entity) {
    sets_.forget(entity);
}

bool AI_Group::isKnownEnemy(const Entity* entity) const {
    return sets_.containsAny(entity);
}
