// Walking and fighting: the hero's path and its steps, stopping, melee and missile attacks, and
// the operator's hand-over of a client to another hero. What a client asks for is checked
// against the world: a step goes only to a free neighbour cell the hero may enter, a blow only
// from a living hero at a living neighbour and no quicker than the client's own attack timer,
// and the dead neither walk nor fight.
#include "platform/clock/Clock.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {

// The stock client waits its attack time (HERO_STATS, 2000 ms) between blows; a little less is
// allowed for the network's jitter.
constexpr int MELEE_SPACING_MS = 2000 - 250;
// Monster notices of a step: 0 appeared, 1 moved, 2 stopped.
constexpr int LAST_STEP_NOTICE = 2;

Entity* findTarget(Hero* hero, int spriteId) {
    return spriteId != 0 ? hero->findInRegion(spriteId) : nullptr;
}

// A cell the hero may step onto from where it stands: a neighbour inside the region, walkable
// on the map and in the region, held by no other figure, and neither a closed link cell of the
// hero nor one beside it.
bool stepAllowed(Hero* hero, int x, int y) {
    Region* region = hero->getRegion();
    const Location& at = hero->getLocation();
    if (!region || !region->contains(x, y)) return false;
    if (!Location::isAdjacentXY(at.getX(), at.getY(), x, y)) return false;
    const RegionCell& cell = region->cellAt(x, y);
    if (!cell.isWalkable() || region->mapWalkValueAt(x, y) == 0) return false;
    if (cell.getOccupant() != 0 && cell.getOccupant() != hero->getSpriteId()) return false;
    for (int index : hero->unlockedCells()) {
        int cx, cy;
        region->indexToXY(index, cx, cy);
        if ((cx == x && cy == y) || Location::isAdjacentXY(cx, cy, x, y)) return false;
    }
    return true;
}

// The hero's cell to its own client: as HERO_STEP, which the stock client reads and drops, or,
// for a step refused to a living hero on its map, as a SPRITE_MOVE of the own figure, which walks
// the client's figure back there. Without it the client walks on from a cell the hero never
// reached, and every later step and blow of that walk is refused as not adjacent.
void sendHeroCell(Hero* hero, int type) {
    ServedClient* client = hero->getClient();
    if (!client) return;
    MsgBuffer* b = client->msgBuffer();
    b->putByte(type);
    if (type == MsgType::SPRITE_MOVE) b->pushInt(hero->getSpriteId());
    b->pushInt(hero->getLocation().getX());
    b->pushInt(hero->getLocation().getY());
    b->send();
}

}  // namespace

Hero* ClientMsgHandler::actingHero() const {
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (hero && hero->isHandedOver()) return hero->getControllingHero();
    return hero;
}

int ClientMsgHandler::onWalkPath(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_Path steps;
    if (!c.readPath(steps)) return c.result();
    Hero* hero = actingHero();
    Region* region = hero ? hero->getRegion() : nullptr;
    if (!region) return c.result();
    // Only cells of the region can be walked to.
    QEL_Path inside;
    for (QEL_Pair* p = steps.firstNode(); p; p = QEL_Path::nextNode(p))
        if (region->contains(p->x, p->y)) inside.addTail(p->x, p->y);
    hero->walkPath(inside);
    if (ServedClient* client = hero->getClient()) {
        client->msgBuffer()->putByte(MsgType::PATH_ACK);
        client->msgBuffer()->send();
    }
    return c.result();
}

int ClientMsgHandler::onPathStep(MsgCursor& c) {
    int type = 0, x = 0, y = 0, event = 0;
    c.readByte(type);
    c.readInt(x);
    c.readInt(y);
    if (!c.readInt(event)) return c.result();
    Hero* hero = actingHero();
    Region* region = hero ? hero->getRegion() : nullptr;
    if (!region || !region->contains(x, y)) return c.result();
    const bool betweenMaps = hero->getMapChange() != 0 || client_->travel.pending() != TravelState::NONE;
    if (hero->isDead() || betweenMaps) {
        sendHeroCell(hero, MsgType::HERO_STEP);
        return c.result();
    }
    if (!stepAllowed(hero, x, y)) {
        // The client is shown where the hero really is.
        sendHeroCell(hero, MsgType::SPRITE_MOVE);
        return c.result();
    }
    hero->moveToCell(x, y);
    hero->broadcastPosition();
    hero->notifyMonsters(event < 0 || event > LAST_STEP_NOTICE ? LAST_STEP_NOTICE : event);
    return c.result();
}

int ClientMsgHandler::onStopMoving(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    if (Hero* hero = actingHero()) hero->stopAndClearPath();
    return c.result();
}

int ClientMsgHandler::onAttackMelee(MsgCursor& c) {
    int type = 0, id = 0;
    c.readByte(type);
    if (!c.readInt(id)) return c.result();
    Hero* hero = actingHero();
    Entity* target = hero ? findTarget(hero, id) : nullptr;
    if (!target || hero->isDead() || target->isDead() || !hero->isAdjacentTo(target)) return c.result();
    const uint32_t now = tickCount();
    if (meleeBlowSeen_ && meleeHero_ == hero->getSpriteId() &&
        tickDiff(now, lastMeleeTick_) < MELEE_SPACING_MS)
        return c.result();
    meleeBlowSeen_ = true;
    meleeHero_ = hero->getSpriteId();
    lastMeleeTick_ = now;
    hero->stopAndClearPath();
    hero->broadcastMeleeAttack(target);
    hero->releaseTarget(target);
    const int killed = hero->meleeAttack(&target);
    Monster* monster = target ? target->asMonster() : nullptr;
    if (!killed && monster && !monster->isDead() && monster->getBrain())
        monster->getBrain()->onMeleeAttacked(hero);
    return c.result();
}

int ClientMsgHandler::onAttackMissile(MsgCursor& c) {
    int type = 0, id = 0;
    c.readByte(type);
    if (!c.readInt(id)) return c.result();
    Hero* hero = actingHero();
    Entity* target = hero ? findTarget(hero, id) : nullptr;
    // Nothing a dead hero sends may take the place of its respawn.
    if (!target || hero->isDead() || target->isDead()) return c.result();
    hero->stopAndClearPath();
    hero->scheduleMissileAttack(target);
    Monster* monster = target->asMonster();
    if (monster && monster->getBrain()) monster->getBrain()->onTargeted(hero);
    return c.result();
}

int ClientMsgHandler::onControlEntity(MsgCursor& c) {
    int type = 0, id = 0;
    c.readByte(type);
    if (!c.readInt(id)) return c.result();
    GameServer* server = GameServer::instance();
    if (!server || !server->debugCommands) return c.result();
    // The session's own hero hands its client on, once: to a hero that no client plays and
    // that has not handed a client on itself.
    Hero* own = client_ ? client_->getHero() : nullptr;
    if (!own || own->isHandedOver() || !own->getClient()) return c.result();
    Entity* entity = findTarget(own, id);
    Hero* other = entity ? entity->asHero() : nullptr;
    if (!other || other == own || other->getClient() || other->isHandedOver()) return c.result();
    own->handControlTo(id);
    return c.result();
}
