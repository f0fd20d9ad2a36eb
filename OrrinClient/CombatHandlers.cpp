// The fights and effects the server plays on the figures of the shown map: blows and their
// results, shots, spells, deaths, changes of figure and speed, the tooltips' body points and
// the sound of a resisted spell. Every sprite id, cell, character and effect number is checked
// against the shown map and the tables first; a message naming one the client does not know has
// been read and does nothing.
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientTables.h"
#include "OrrinClient/ServerMessageHandlers.h"
#include "client/view/CharAnimSet.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/map/QEL_IsoMap.h"

namespace {

// The picture-table slots a spell effect may name.
constexpr int EFFECT_SLOTS = 1530;

ClientSprite* figure(int id) {
    QEL_IsoMap* map = existingClientMap() ? clientMap().getIsoMap() : nullptr;
    return map ? dynamic_cast<ClientSprite*>(map->findSprite(id)) : nullptr;
}

bool isOwnHero(int id) {
    ClientSprite* hero = existingClientMap() ? clientMap().getHeroSprite() : nullptr;
    return hero && hero->getSpriteId() == id;
}

}  // namespace

void ServerMessageHandlers::meleeAttack(ClientGlobals& g, const MsgFields& f) {
    if (isOwnHero(f.ints[1])) g.heldInMelee = 1;
    ClientSprite* attacker = figure(f.ints[0]);
    ClientSprite* target = figure(f.ints[1]);
    if (!attacker || !target) return;
    attacker->serverAttack(target);
    if (target->isDead()) attacker->stopAttack();
}

void ServerMessageHandlers::missileAttack(ClientGlobals&, const MsgFields& f) {
    ClientSprite* shooter = figure(f.ints[0]);
    ClientSprite* target = figure(f.ints[1]);
    if (shooter && target) shooter->startMissileAttack(target, f.ints[2]);
}

void ServerMessageHandlers::meleeResult(ClientGlobals&, const MsgFields& f) {
    ClientSprite* attacker = figure(f.ints[0]);
    ClientSprite* target = figure(f.ints[1]);
    if (!attacker || !target) return;
    if (f.ints[2] == 0)
        target->attackHit(attacker);
    else if (f.ints[2] == 1)
        target->attackMissed(attacker);
}

void ServerMessageHandlers::entityKilled(ClientGlobals& g, const MsgFields& f) {
    if (ClientSprite* killed = figure(f.ints[0])) {
        if (isOwnHero(f.ints[0])) {
            g.pendingAction = ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH;
            g.pendingX = 0;
            g.pendingY = 0;
            g.pendingMap = "";
        }
        killed->die();
    }
    g.heldInMelee = 0;
}

void ServerMessageHandlers::spellEffect(ClientGlobals&, const MsgFields& f) {
    ClientSprite* caster = figure(f.ints[0]);
    ClientSprite* target = figure(f.ints[1]);
    const int spell = f.ints[4], effect = f.ints[5];
    // Only a picture slot is an effect a server may name; the teleports are the client's own.
    if (!caster || !target || spell < 0 || effect < 0 || effect >= EFFECT_SLOTS) return;
    caster->spellReady = spell;
    caster->spellEffect = effect;
    caster->startSpellAttack(target, f.ints[2], f.ints[6]);
}

void ServerMessageHandlers::spriteTransform(ClientGlobals&, const MsgFields& f) {
    ClientSprite* sprite = figure(f.ints[0]);
    if (!sprite || !validCharacter(f.ints[1])) return;
    // The new figure in the action and direction the sprite has now.
    sprite->setGraphic(f.ints[1], -1, -1, -1);
}

void ServerMessageHandlers::spriteSpeed(ClientGlobals&, const MsgFields& f) {
    ClientSprite* sprite = figure(f.ints[0]);
    if (sprite && f.ints[1] > 0) sprite->setVelocity(f.ints[1]);
}

void ServerMessageHandlers::spriteHitPoints(ClientGlobals&, const MsgFields& f) {
    if (ClientSprite* sprite = figure(f.ints[0])) sprite->bodyPoints = f.ints[1];
}

void ServerMessageHandlers::spellResisted(ClientGlobals& g, const MsgFields& f) {
    QEL_IsoMap* map = existingClientMap() ? clientMap().getIsoMap() : nullptr;
    const int x = f.ints[1], y = f.ints[2];
    if (!map || x < 0 || y < 0 || x >= map->getFineColumns() || y >= map->getFineRows()) return;
    if (client_tables::soundName(f.ints[0]).empty()) return;
    g.playSoundAt(f.ints[0], x, y);
}
