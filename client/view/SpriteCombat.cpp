// The figures' attacks, shots, spells, hits, deaths, spell effects and teleports.
//
// Callbacks that outlive a moment (a flying arrow or spell, the spell effect waiting for its
// spell, the end of a blow) name the figures they concern by sprite id and look them up on the
// shown map when they fire: a figure that went meanwhile is simply not found. A figure that goes
// takes its callbacks off the missiles and spells it has in flight (forgetFlights).
#include <cstdio>

#include "OrrinClient/ClientGlobals.h"
#include "client/view/CMagicSpell.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "client/view/IsoGeometry.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Random.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_BaseTable.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/map/QEL_MissileSprite.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

// Plays combat on the map: it sets a figure's action pictures, sends arrows and spells along a
// traced line, and applies their outcome to the target. A melee blow starts at once and ends on a
// timer. Arrows and spells fill a callback object owned by the shooter, whose mode goes from 0 to
// 1 at launch so that arrival leads to attackHit or startDeath. A spell's visible effect is held
// until spellArrived is set. The attacking flag below is static, so one blow in progress holds
// back startAttack for every figure.
int ClientSprite::attacking = 0;

namespace {

constexpr int MARKER_TABLE = 180, MARKER_TARGET = 4, MARKER_ATTACKED = 5;
constexpr int ARROW_TABLE = 187, SPELL_TABLE = 196, TELEPORT_TABLE = 286;
// The last index is one below the frame count. Pictures go into frames 0 to 103, and frame 104
// gets none but carries the callback that ends the teleport.
constexpr int TELEPORT_FRAMES = 105, TELEPORT_LAST = 104;
constexpr int FLIGHT_MS_PER_PIXEL = 2;
constexpr int SOUND_ARROW = 96, SOUND_TELEPORT_OUT = 128;
// The directions that face the four diagonal neighbours, in the map's neighbour order.
constexpr int NEIGHBOUR_DIRECTION[4] = {6, 7, 5, 4};
// A spell effect waits for its flying spell this many polls of 100 ms at most.
constexpr int PLAY_SPELL_POLLS = 100;

// Gives null while the shape tables are not there, so a caller must cope with a null picture;
// launchMissile, for instance, then counts its width and height as 0.
QEL_Shape* tableShape(int table, int index) {
    ClientGlobals& g = clientGlobals();
    return g.shapeTables ? g.shapeTables->getShape(table, index) : nullptr;
}

// A negative index takes the marker off the figure, and a null figure is ignored.
void setMarker(ClientSprite* sprite, int index) {
    if (sprite) sprite->setMarkerShape(index < 0 ? nullptr : tableShape(MARKER_TABLE, index));
}

// A figure of the shown map by sprite id.
ClientSprite* shownFigure(int id) {
    QEL_IsoMap* map = clientMap().getIsoMap();
    // The cast also gives null for an id that belongs to another kind of sprite, so callers need
    // one check for both cases.
    return map ? dynamic_cast<ClientSprite*>(map->findSprite(id)) : nullptr;
}

// The message is built in the shared output buffer as a type byte followed by the integers in list
// order, so the order of the values at each call is the order on the wire. A spell at an entity
// goes out as type, sprite id, spell.
void send(int type, std::initializer_list<int> values) {
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(type);
    for (int v : values) out.pushInt(v);
    out.send();
}

// The list must hold at least one sound; an empty one would ask for a number from 0 to -1.
int pick(std::initializer_list<int> sounds) {
    const int n = static_cast<int>(sounds.size());
    return sounds.begin()[QEL_Random::range(0, n - 1)];
}

// The index of the target's cell among the owner's four diagonal neighbours, or -1.
int diagonalIndex(ClientSprite* owner, ClientSprite* target) {
    QEL_TiledMap* map = owner ? owner->getMap() : nullptr;
    // A missing owner, map or target gives the same -1 as a target that is too far off, so a
    // result of 0 or more also proves that the target is not null.
    if (!map || !target) return -1;
    int oc = 0, orow = 0, tc = 0, tr = 0;
    owner->cellOf(oc, orow);
    target->cellOf(tc, tr);
    int cols[4] = {}, rows[4] = {};
    map->getNeighbours4(oc, orow, cols, rows, 1);
    for (int i = 0; i < 4; ++i)
        if (cols[i] == tc && rows[i] == tr) return i;
    return -1;
}

// What a line of flight meets on a fine tile of the shown map.
int flightTile(int col, int row) {
    ClientMap& cm = clientMap();
    QEL_IsoMap* map = cm.getIsoMap();
    // The bounds are tested before getCellByte is reached, so a line that runs off the map never
    // reads a cell outside it. This case answers 2, while a tile that is merely out of view or has
    // a zero byte answers 1.
    if (!map || col < 0 || row < 0 || col >= map->getFineColumns() || row >= map->getFineRows()) return 2;
    QEL_MapView* view = cm.getActiveView();
    if (!view) return 1;
    const QEL_Rect& r = view->getFineRange();
    // The range includes its right and bottom edges, hence the strict comparisons.
    if (col < r.left || col > r.right || row < r.top || row > r.bottom) return 1;
    return map->getCellByte(col, row) == 0 ? 1 : 0;
}

iso::Cell traceFlight(ClientSprite* from, ClientSprite* to, bool stopAtTarget) {
    ClientMap& cm = clientMap();
    // The visible range is computed before the trace because flightTile judges each tile against
    // the view's fine range.
    if (cm.getActiveView() && cm.getIsoMap()) cm.getIsoMap()->computeVisibleRange(cm.getActiveView());
    iso::Cell s, t;
    from->cellOf(s.col, s.row);
    to->cellOf(t.col, t.row);
    return iso::traceLine(s, t, stopAtTarget, flightTile);
}

}  // namespace

// The cell is taken at a point half a tile to the right of x_ and half a tile above y_. With tiles
// of 64 by 32, a figure at 100,200 is looked up at 132,184. Without a map the result is 0,0, which
// cannot be told from the real cell 0,0.
void ClientSprite::cellOf(int& col, int& row) const {
    col = row = 0;
    if (map_) map_->screenToTileFine(x_ + map_->getTileWidth() / 2, y_ - map_->getTileHeight() / 2, col, row);
}

// ---- The melee attack ----

SpriteAttack::~SpriteAttack() {
    // The pending request points at attackEnd, a member of this object, so it has to be cancelled
    // before the memory goes.
    attackEnd.request.cancel();
    if (target_) QEL_Observer::detach(target_);
}

// Keeps one observer attachment per target: the old one is detached before the new one is
// attached, and setting the same target again changes nothing. Null clears the target.
void SpriteAttack::setTarget(ClientSprite* target) {
    if (target == target_) return;
    if (target_) QEL_Observer::detach(target_);
    target_ = target;
    if (target_) QEL_Observer::attach(target_);
}

// Drops the target without detaching, since the subject itself is going. The end timer is left
// alone: attackEnded copes with a null target and still clears the attacking flag.
void SpriteAttack::subjectGone(QEL_Subject* subject) {
    if (!target_ || subject != static_cast<QEL_Subject*>(target_)) return;
    target_ = nullptr;
    if (owner_ && owner_->getAction() == ClientSprite::ATTACKING)
        owner_->setGraphic(-1, ClientSprite::STANDING, -1, -1);
}

void SpriteAttack::startAttack() {
    if (!owner_) {
        diagOut("!thisSprite error\n");
        return;
    }
    const int n = diagonalIndex(owner_, target_);
    // This test must stay ahead of the uses of target_ below, because it is also what turns away a
    // null target.
    if (n < 0) {
        diagOut("Not Within 1 Hex to attack \n");
        return;
    }
    if (owner_->isDead()) {
        diagOut("I am dead cancel attack returning \n");
        reset();
        return;
    }
    if (owner_->isWalking()) {
        reset();
        diagOut("I am moving cancel attack returning \n");
        return;
    }
    // The flag is shared, so a blow started by another figure also stops this one until that blow
    // ends. The target is kept here, whereas the dead and walking cases reset the attack.
    if (ClientSprite::isAttacking() == 1) {
        diagOut("Already Attacking Do not attack again, atktime = %d\n", owner_->getAttackTime());
        return;
    }
    if (target_->isDead()) {
        reset();
        diagOut("Target is dead cancel attack returning \n");
        return;
    }
    // The neighbour index picks the facing: a target in the third neighbour cell has index 2 and
    // turns the figure to direction 5.
    owner_->setGraphic(-1, ClientSprite::ATTACKING, NEIGHBOUR_DIRECTION[n], -1);
    // Other figures' blows are shown here without a message, so the server hears of the own hero's
    // blows alone.
    if (owner_->isOwnHero()) send(ClientMsgType::ATTACK_MELEE, {target_->getSpriteId()});
    ClientSprite::setAttacking(1);
    setMarker(target_, MARKER_ATTACKED);
    // The flag set above stays up until this timer reaches attackEnded, so the figure's attack
    // time sets the pace of its blows.
    attackEnd.request.schedule(QEL_Time::delay(owner_->getAttackTime()), &attackEnd, 0);
}

void SpriteAttack::resume() {
    if (target_) callback(0);
}

void SpriteAttack::callback(int) {
    faceTarget();
}

// Turns the figure towards a living target on a diagonal neighbour, then resets the attack and
// leaves the figure standing in every case, including when the target is dead or out of reach.
void SpriteAttack::faceTarget() {
    if (!owner_) return;
    if (owner_->isOwnHero()) diagOut("Error This should not happen say I am the serverattack \n");
    if (target_ && !target_->isDead()) {
        const int n = diagonalIndex(owner_, target_);
        if (n >= 0) owner_->setGraphic(-1, ClientSprite::ATTACKING, NEIGHBOUR_DIRECTION[n], -1);
    }
    reset();
    owner_->setGraphic(-1, ClientSprite::STANDING, -1, -1);
}

// The marker goes back from attacked to target if there still is a target; the flag is cleared
// either way, or no further blow could start.
void SpriteAttack::attackEnded() {
    if (target_) setMarker(target_, MARKER_TARGET);
    ClientSprite::setAttacking(0);
}

void SpriteAttack::EndCallback::callback(int) {
    attack->attackEnded();
}

// The animation is rewound only when no blow is in progress. A repeated call in mid-blow therefore
// does not restart the swing, and startAttack then turns it down.
void ClientSprite::meleeAttack() {
    if (attacking == 0 && animation) animation->setCurrentFrame(0);
    attack.startAttack();
}

void ClientSprite::stopAttack() {
    // A figure that is recoiling or dying keeps its pictures; only the attacking action is put
    // back to standing.
    if (action == ATTACKING) setGraphic(-1, STANDING, -1, -1);
    if (animation) animation->setFrameCallback(nullptr, 0);
    attack.reset();
}

// Shows the blow and nothing more: it sends no message, starts no timer and leaves the attacking
// flag alone. If the target is not on a diagonal neighbour, the figure does not change.
void ClientSprite::serverAttack(ClientSprite* target) {
    if (isOwnHero()) diagOut("Error This should not happen say I am the serverattack \n");
    const int n = diagonalIndex(this, target);
    if (n >= 0) setGraphic(-1, ATTACKING, NEIGHBOUR_DIRECTION[n], -1);
}

void ClientSprite::sendMissileAttack(ClientSprite* target) {
    if (target) send(ClientMsgType::ATTACK_MISSILE, {target->getSpriteId()});
}

void ClientSprite::sendCastSpell(ClientSprite* target) {
    if (target && !isDead()) send(ClientMsgType::CAST_SPELL, {target->getSpriteId()});
}

void ClientSprite::sendSpellAtEntity(ClientSprite* target, int spell) {
    if (target) send(ClientMsgType::SPELL_AT_ENTITY, {target->getSpriteId(), spell});
}

int ClientSprite::directionTo(ClientSprite* target) {
    int sx = 0, sy = 0, tx = 0, ty = 0;
    getCenter(sx, sy);
    if (target) target->getCenter(tx, ty);
    return iso::directionTo(sx, sy, tx, ty);
}

// ---- Missiles ----

void ClientSprite::startMissileAttack(ClientSprite* target, int value) {
    if (!hasBow) {
        diagOut("ERROR - missile attacking without a bow!!!!\n");
        return;
    }
    const int d = directionTo(target);
    setGraphic(-1, ATTACKING, d, -1);
    missileFireCallback.shotDirection = d;
    missileFireCallback.targetId = target->getSpriteId();
    // Mode 0 makes the end of the bow's animation cycle launch the arrow. The same object is used
    // again for the arrival, when launchMissile has set mode 1.
    missileFireCallback.mode = 0;
    missileFireCallback.value = value;
    if (animation) {
        animation->setCurrentFrame(0);
        // The arrow leaves at the end of this cycle, so a figure without an animation shoots none.
        // The callback is set after setGraphic because that call can change the pictures being
        // played.
        animation->setCycleCallback(&missileFireCallback);
    }
}

// Runs twice for a shot that hits: first at the end of the bow's cycle to launch the arrow, then
// on arrival to apply value. MISSILE_KILL starts the death, another nonzero value is a hit, and 0
// does nothing. Both figures must be on the same map.
void ClientSprite::MissileFireCallback::callback(int) {
    ClientSprite* target = shownFigure(targetId);
    if (!target || owner->getMap() != target->getMap()) return;
    if (mode == 0) {
        owner->launchMissile(target, value);
    } else if (value == MISSILE_KILL) {
        target->startDeath();
    } else if (value != 0) {
        // attackHit ignores an attacker whose attack target is not the figure hit, so the target
        // is set first.
        owner->setAttackTarget(target);
        target->attackHit(owner);
    }
}

void ClientSprite::launchMissile(ClientSprite* target, int value) {
    if (!map_ || !target) return;
    const int w2 = getWidth() / 2;
    int sx = 0, sy = 0, tx = 0, ty = 0;
    getCenter(sx, sy);
    target->getCenter(tx, ty);
    iso::Cell s, t;
    cellOf(s.col, s.row);
    target->cellOf(t.col, t.row);
    // With value 0, a miss, the trace is not asked to stop at the target, so the arrow can fly on
    // past it.
    const iso::Cell e = traceFlight(this, target, value != 0);
    // A line that ends in the shooter's own cell launches nothing, and no arrival follows.
    if (e == s) return;
    int dx = tx, dy = ty;
    // A miss or a blocked shot ends in another cell, at the same offset from that cell as the
    // target's centre has from its own. With the target's centre at 210,120, its cell at 200,100
    // and the end cell at 300,150, the arrow goes to 310,170.
    if (value == 0 || !(e == t)) {
        int ex = 0, ey = 0, px = 0, py = 0;
        map_->tileToScreenFine(e.col, e.row, ex, ey);
        map_->tileToScreenFine(t.col, t.row, px, py);
        dx = ex + (tx - px);
        dy = ey + (ty - py);
    }
    static constexpr int PICTURE[8] = {6, 2, 0, 4, 5, 7, 3, 1};
    // The mask keeps the direction within the eight entries of PICTURE; direction 1, for example,
    // takes picture 2.
    const int dir = missileFireCallback.shotDirection & 7;
    QEL_Shape* picture = tableShape(ARROW_TABLE, PICTURE[dir]);
    const int pw = picture ? picture->getWidth() : 0, ph = picture ? picture->getHeight() : 0;
    int x = sx, y = sy;
    // Moves the start from the figure's centre to its edge. Going to the left also takes off the
    // picture's width: with centre 200, half width 20 and a picture 16 wide, direction 0 starts at
    // 164. Direction 3 keeps the centre.
    switch (dir) {
        case 0:
            x += -w2 - pw;
            break;
        case 1:
            x += w2;
            break;
        case 2:
            y -= ph;
            break;
        case 4:
            x += -w2 - pw, y -= 5;
            break;
        case 5:
            x += -w2 - pw, y += 15;
            break;
        case 6:
            x += w2, y -= 10;
            break;
        case 7:
            x += w2, y += 10;
            break;
        default:
            break;
    }
    if (character == 100) y += 5;
    x = std::max(x, 0), y = std::max(y, 0);
    auto* missile = new QEL_MissileSprite(map_, x, y, picture);
    // Set before launch, so that the arrival is not taken for the end of the bow's cycle and does
    // not shoot another arrow.
    missileFireCallback.mode = 1;
    // A miss gets no callback, so its arrival touches nobody.
    if (value != 0) missile->setArrivalCallback(&missileFireCallback);
    missile->launch(FLIGHT_MS_PER_PIXEL, 0, dx, dy);
    clientGlobals().playSoundAt(SOUND_ARROW, s.col, s.row);
}

// ---- Spells ----

void ClientSprite::startSpellAttack(ClientSprite* target, int value, int extra) {
    if (!target) return;
    // A spell on oneself has no direction; -1 falls through to the default case in launchSpell.
    const int d = target == this ? -1 : directionTo(target);
    if (!target->isDead()) target->setGraphic(-1, STANDING, -1, -1);
    setGraphic(-1, -1, d, -1);
    if (animation) {
        animation->setCurrentFrame(0);
        animation->setCycleCallback(&spellFireCallback);
    }
    spellFireCallback.castDirection = d;
    spellFireCallback.targetId = target->getSpriteId();
    spellFireCallback.mode = 0;
    spellFireCallback.value = value;
    spellFireCallback.extra = extra;
    // Unlike an arrow, the spell leaves at once and does not wait for the cycle. The fields above
    // must be filled first, because launchSpell reads castDirection and changes mode to 1 when a
    // spell flies.
    launchSpell(target, value);
    castMode = 0;
}

// In mode 1 it applies the outcome and sets spellArrived, which lets the waiting PlaySpellCallback
// show the effect. In mode 0 it only clears the target's waitingForServer, which is done in both
// modes.
void ClientSprite::MagicSpellFireCallback::callback(int) {
    ClientSprite* target = shownFigure(targetId);
    if (!target) return;
    if (mode == 1) {
        if (value >= 1 && value <= MISSILE_KILL) owner->spellArrived = 1;
        if (value == MISSILE_KILL) {
            target->startDeath();
        } else if (value != 0) {
            owner->setAttackTarget(target);
            target->attackHit(owner);
        }
    }
    target->waitingForServer = 0;
}

void ClientSprite::launchSpell(ClientSprite* target, int value) {
    if (!map_ || !target) return;
    const int w2 = getWidth() / 2, h2 = getHeight() / 2;
    iso::Cell t;
    target->cellOf(t.col, t.row);
    // The line is asked to stop at the target whatever the value, where an arrow that misses may
    // fly on.
    const iso::Cell e = traceFlight(this, target, true);
    int dx = 0, dy = 0;
    const iso::Cell to = value != 0 && e == t ? t : e;
    map_->tileToScreenFine(to.col, to.row, dx, dy);
    int x = 0, y = 0;
    getCenter(x, y);
    const int d = spellFireCallback.castDirection;
    int p = 2;
    switch (d) {
        case 0:
            p = 6, x -= w2 / 2, x -= h2;
            break;
        case 1:
            p = 2, x += w2 / 2;
            break;
        case 2:
            p = 0, x -= w2, y -= h2 / 2;
            break;
        case 3:
            p = 4, x -= w2, y += h2 / 2;
            break;
        case 4:
            p = 5, x -= w2 / 2, x -= h2, y -= 5;
            break;
        case 5:
            p = 7, x -= w2 / 2, x -= h2, y += 15;
            break;
        case 6:
            p = 3, x += w2 / 2, y -= 10;
            break;
        case 7:
            p = 1, x += w2 / 2, y += 10;
            break;
        default:
            break;
    }
    x -= 35, y += 65;
    x = std::max(x, 0), y = std::max(y, 0);
    // Nothing flies when the caster is the target. The arrival is marked here by hand, so the poll
    // 100 ms later plays the effect the first time it runs.
    if (target == this) {
        playSpellCallback.targetId = getSpriteId();
        playSpellCallback.request.schedule(QEL_Time::delay(100), &playSpellCallback, 0);
        spellArrived = 1;
        return;
    }
    auto* spell = new QEL_MagicSpellSprite(spellEffect, map_, x, y, tableShape(SPELL_TABLE, p), this);
    spellFireCallback.mode = 1;
    spell->launch(FLIGHT_MS_PER_PIXEL, 0, dx - 25, dy + 27);
    // With a value of 0 the spell flies without an arrival callback and no effect is left waiting
    // for it.
    if (value > 0) {
        spell->setArrivalCallback(&spellFireCallback);
        playSpellCallback.targetId = target->getSpriteId();
        playSpellCallback.request.schedule(QEL_Time::delay(10), &playSpellCallback, 0);
    }
}

void ClientSprite::PlaySpellCallback::callback(int code) {
    ClientSprite* target = shownFigure(targetId);
    // The figure the effect was for went: the effect is dropped.
    if (!target) {
        request.cancel();
        return;
    }
    // Codes 0 to 99 each schedule another poll and code 100 does not, so the wait ends about ten
    // seconds after the first poll.
    if (owner->spellArrived != 1) {
        // code counts the polls; a spell that never arrives is given up.
        if (code < PLAY_SPELL_POLLS) request.schedule(QEL_Time::delay(100), this, code + 1);
        return;
    }
    target->playSpellSound(15);
    target->playSpell(owner->spellEffect);
    // The flag is used up here, so the caster's next effect waits for its own spell to arrive.
    owner->spellArrived = 0;
    request.cancel();
    ClientGlobals& g = clientGlobals();
    if (g.selectedSpell) send(ClientMsgType::SELECT_SPELL, {g.selectedSpell->spell});
}

// Walks the sprites of the figure's map, so it has to run while map_ is still set. The two
// callbacks are members of this figure, and a missile that kept one would call into freed memory
// on arrival.
void ClientSprite::forgetFlights() {
    if (!map_) return;
    PtrListItem* it = nullptr;
    for (QEL_BaseSprite* s = map_->firstSprite(it); s; s = map_->nextSprite(it)) {
        auto* flight = dynamic_cast<QEL_MissileSprite*>(s);
        if (!flight) continue;
        QEL_Callback* cb = flight->getArrivalCallback();
        // Comparing with this figure's own callbacks leaves other shooters' missiles untouched;
        // the flight itself goes on, without an outcome.
        if (cb == &missileFireCallback || cb == &spellFireCallback) flight->setArrivalCallback(nullptr);
    }
}

// ---- Hits and deaths ----

void ClientSprite::attackHit(ClientSprite* attacker) {
    if (!attacker || attacker->getAttackTarget() != this) return;
    // A hit during a recoil does not restart it, and a dying figure is not pulled out of its
    // death; the sounds below still play in both cases.
    if (action != RECOILING && action != DYING) {
        setGraphic(-1, RECOILING, -1, -1);
        if (animation) animation->setCycleCallback(&recoilCallback);
    }
    attacker->playWeaponSound();
    playHitSound();
}

void ClientSprite::attackMissed(ClientSprite* attacker) {
    if (attacker) attacker->playMissSound();
}

// Chooses what follows a recoil, in order: a dead figure is left as it is, a caster stands and
// leaves cast mode, a figure with a target returns to attacking, a walking one to walking, and the
// rest stand.
void ClientSprite::recoilEnded() {
    if (isDead()) return;
    if (castMode) {
        setGraphic(-1, STANDING, -1, -1);
        castMode = 0;
    } else if (attack.getTarget()) {
        setGraphic(-1, ATTACKING, -1, -1);
    } else if (isWalking()) {
        setGraphic(-1, WALKING, -1, -1);
    } else {
        setGraphic(-1, STANDING, -1, -1);
    }
}

void ClientSprite::startDeath() {
    timeRequest.cancel();
    setMarkerShape(nullptr);
    ClientSprite* hero = clientMap().getHeroSprite();
    // When the hero's target dies the flag is freed at once, so a blow at another figure need not
    // wait for the end timer.
    if (hero && hero->getAttackTarget() == this) attacking = 0;
    // A second call for a dead figure neither restarts the dying pictures nor repeats the sound.
    if (!isDead()) {
        attack.reset();
        setGraphic(-1, DYING, -1, -1);
        // The dying set plays once and the figure stays on its last frame.
        if (animation) animation->setOneShot(1);
        playDeathSound();
    }
    castMode = 0;
}

// One callback type serves three endings, told apart by kind: the end of a recoil, the end of a
// teleport that gives the figure its picture back, and by default a teleport that asks the server
// for the return to the start. The two teleport endings clear heroInTransit.
void ClientSprite::OwnerCallback::callback(int) {
    ClientGlobals& g = clientGlobals();
    switch (kind) {
        case 0:
            owner->recoilEnded();
            break;
        case 1:
            // heldBack_ serves as a sign that the figure's picture was withheld; what is shown
            // again is its present animation, not the shape held back.
            if (owner->heldBack_) {
                owner->heldBack_ = nullptr;
                owner->setShape(owner->animation.get());
            }
            g.heroInTransit = 0;
            break;
        default:
            // A dead figure sends no return request, but the transit flag is still cleared.
            if (owner->isDead()) {
                g.heroInTransit = 0;
                break;
            }
            send(ClientMsgType::RETURN_TO_START, {0, 0});
            g.pendingAction = ClientMsgType::GAME_COMMAND_RETURN_TO_START;
            g.pendingX = 1;
            g.pendingY = 1;
            g.pendingMap = "StartMap";
            g.heroInTransit = 0;
            break;
    }
}

// ---- Spell effects and teleports ----

void ClientSprite::clearTeleport() {
    if (teleportSprite) {
        // The order matters: detaching first keeps the deletion from being reported back to this
        // figure, and the sprite goes before the animation because it was given a bare pointer to
        // it.
        QEL_Observer::detach(teleportSprite);
        delete teleportSprite;
        teleportSprite = nullptr;
    }
    teleportAnimation.reset();
}

void ClientSprite::startTeleport(int effect) {
    const bool out = effect == TELEPORT_OUT_EFFECT;
    clearTeleport();
    teleportAnimation = std::make_unique<QEL_AnimatedShape>(TELEPORT_FRAMES);
    ClientGlobals& g = clientGlobals();
    QEL_BaseTable* table = g.shapeTables ? g.shapeTables->getTable(TELEPORT_TABLE) : nullptr;
    // Filling stops at the first missing picture, but the callback on the last frame is set
    // regardless, so a short or missing table does not take away the teleport's end.
    for (int i = 0; i < TELEPORT_LAST && table; ++i) {
        QEL_Shape* picture = table->getShape(i);
        if (!picture) break;
        teleportAnimation->setFrame(i, picture);
    }
    teleportAnimation->setFrameTime(out ? 1 : 10);
    teleportAnimation->setOneShot(1);
    teleportAnimation->setFrameCallback(out ? &teleportCallback1 : &teleportCallback, TELEPORT_LAST);
    // Without a map there is no sprite to show, yet the animation is still started below so that
    // its callback can fire.
    if (map_) {
        teleportSprite = new CMagicSpell(map_, x_, y_, teleportAnimation.get(), this);
        teleportSprite->effectNumber = effect;
        teleportSprite->moveTo(x_, y_ + 23);
        QEL_Observer::attach(teleportSprite);
    }
    // The map view starts an animation it draws; a figure's teleport runs whether or not it is
    // drawn, so that its end always comes.
    teleportAnimation->start(0);
}

void ClientSprite::playSpell(int effect) {
    ClientGlobals& g = clientGlobals();
    // Cleared for every effect and set again by the two teleports below, where it stays up until
    // the OwnerCallback at their end.
    g.heroInTransit = 0;
    if (effect == TELEPORT_OUT_EFFECT) {
        g.heroInTransit = 1;
        for (int i = 0; i < 3; ++i) {
            stopWalking();
            send(ClientMsgType::STOP_MOVING, {});
        }
        if (spellSprite) {
            QEL_Observer::detach(spellSprite);
            delete spellSprite;
            spellSprite = nullptr;
        }
        setGraphicsSystem(0);
        startTeleport(effect);
        g.playSound(SOUND_TELEPORT_OUT);
        return;
    }
    if (effect == TELEPORT_IN_EFFECT) {
        g.heroInTransit = 1;
        if (spellSprite) {
            // The old sprite is detached and deleted before the pointer is replaced, as in
            // clearTeleport; the figure holds one spell sprite at a time.
            QEL_Observer::detach(spellSprite);
            delete spellSprite;
            spellSprite = nullptr;
        }
        startTeleport(effect);
        g.playSound(pick({126, 127, 128}));
        return;
    }
    if (spellSprite) {
        QEL_Observer::detach(spellSprite);
        delete spellSprite;
        spellSprite = nullptr;
    }
    // One effect animation is shown at a time, whoever shows it.
    g.heroEffectAnimation.reset();
    clearTeleport();
    QEL_BaseTable* table = g.shapeTables && effect >= 0 ? g.shapeTables->getTable(effect) : nullptr;
    // Effects from 278 up have 33 frames instead of 31 and are placed further left and lower than
    // the others.
    const bool large = effect >= 278;
    const int frames = large ? 33 : 31;
    auto shown = std::make_unique<QEL_AnimatedShape>(frames);
    for (int i = 0; i < frames && table; ++i) {
        QEL_Shape* picture = table->getShape(i);
        if (!picture) break;
        shown->setFrame(i, picture);
    }
    shown->setOneShot(1);
    shown->setPerDrawMode();
    // The animation is owned by the globals and the sprite gets a bare pointer, which is why this
    // figure's old sprite is deleted above before the reset.
    g.heroEffectAnimation = std::move(shown);
    if (map_) {
        if (large) {
            spellSprite = new CMagicSpell(map_, x_ - 100, y_ + 40, g.heroEffectAnimation.get(), this);
        } else {
            spellSprite = new CMagicSpell(map_, x_, y_ + 18, g.heroEffectAnimation.get(), this);
            spellSprite->moveTo(x_, y_ + 18);
        }
        spellSprite->effectNumber = effect;
        QEL_Observer::attach(spellSprite);
    }
    playSpellSound(effect);
}

// ---- Sounds ----

namespace {

// The table starts at character 120, so 121 reads entry 1 and gives sound 40. Its 23 entries end
// at 142, and the -1 at 133 means silence, as does a character outside both ranges.
int hitSoundOf(int c) {
    static constexpr int FIRST[] = {39, 40, 46, 48, 50, 52, 54, 56, 56, 56, 58, 60,
                                    62, -1, 64, 66, 68, 70, 74, 76, 78, 80, 82};
    if (c >= 120 && c <= 142) return FIRST[c - 120];
    if (c >= 143 && c <= 150) return 66;
    return -1;
}

// Indexed like hitSoundOf, from 120 to 142 with 133 silent; characters 143 to 150 share sound 104.
int monsterDeathSoundOf(int c) {
    static constexpr int FIRST[] = {38, 41, 42, 47, 49, 51, 53, 55, 55, 55, 57, 59,
                                    61, -1, 63, 65, 67, 69, 73, 75, 77, 79, 81};
    if (c >= 120 && c <= 142) return FIRST[c - 120];
    if (c >= 143 && c <= 150) return 104;
    return -1;
}

// Takes the first range that holds the effect, both ends included: 218 falls in 216 to 219 and
// gives 130. Numbers in the gaps, such as 270 to 277, give -1.
int spellSoundOf(int n) {
    struct Range {
        int first, last, sound;
    };
    static constexpr Range RANGES[] = {{208, 215, 145}, {216, 219, 130}, {220, 220, 139}, {221, 222, 142},
                                       {223, 226, 136}, {227, 230, 143}, {231, 238, 137}, {239, 246, 129},
                                       {247, 250, 141}, {251, 254, 131}, {255, 255, 147}, {256, 259, 135},
                                       {260, 261, 133}, {262, 265, 134}, {266, 266, 140}, {267, 269, 138},
                                       {278, 278, 134}, {279, 279, 131}, {280, 280, 129}};
    for (const Range& r : RANGES)
        if (n >= r.first && n <= r.last) return r.sound;
    return -1;
}

}  // namespace

void ClientSprite::playWeaponSound() {
    // An attacker that has left the attacking action by the time its arrow or spell lands makes no
    // weapon sound.
    if (action != ATTACKING) return;
    int sound = -1;
    const int c = character;
    if ((c >= 10 && c <= 39) || (c >= 70 && c <= 99))
        sound = pick({107, 110, 109});
    else if ((c >= 50 && c <= 59) || (c >= 110 && c <= 119) || (c >= 151 && c <= 158))
        sound = pick({94, 95});
    if (sound < 0) return;
    int col = 0, row = 0;
    cellOf(col, row);
    clientGlobals().playSoundAt(sound, col, row);
}

void ClientSprite::playHitSound() {
    const int sound = hitSoundOf(character);
    if (sound < 0) return;
    int col = 0, row = 0;
    cellOf(col, row);
    clientGlobals().playSoundAt(sound, col, row);
}

void ClientSprite::playMissSound() {
    int col = 0, row = 0;
    cellOf(col, row);
    clientGlobals().playSoundAt(pick({0, 1, 2}), col, row);
}

void ClientSprite::playDeathSound() {
    int col = 0, row = 0;
    cellOf(col, row);
    ClientGlobals& g = clientGlobals();
    const int c = character;
    // Characters 120 to 150 have one sound from the table and return here even when it is -1, so
    // they never reach the two-part sounds below.
    if (c >= 120 && c <= 150) {
        const int sound = monsterDeathSoundOf(c);
        if (sound >= 0) g.playSoundAt(sound, col, row);
        return;
    }
    const bool first = (c >= 0 && c <= 59) || (c >= 151 && c <= 154);
    const bool second = (c >= 60 && c <= 119) || (c >= 155 && c <= 158);
    if (!first && !second) return;
    // Two sounds play together: one from a set shared by both groups and one from the group's own
    // pair. Character 55 is in the first group and may get 99 with 104.
    g.playSoundAt(pick({98, 99, 100, 101}), col, row);
    g.playSoundAt(first ? pick({104, 105}) : pick({102, 103}), col, row);
}

void ClientSprite::playSpellSound(int effect) {
    ClientGlobals& g = clientGlobals();
    if (effect == 15) {
        // The voice follows the hero's gender, not that of the figure the method is called on, and
        // a missing hero counts as male. It is played without a place on the map.
        const bool male = !g.hero || g.hero->gender == 0;
        g.playSound(male ? pick({15, 16}) : pick({17, 18}));
        return;
    }
    int sound = effect >= 126 && effect <= 128 ? pick({126, 127, 128}) : spellSoundOf(effect);
    if (sound < 0) return;
    int col = 0, row = 0;
    cellOf(col, row);
    g.playSoundAt(sound, col, row);
}
