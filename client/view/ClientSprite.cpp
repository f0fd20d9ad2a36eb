/*
 * Keeps a walking figure's picture in step with what it is doing. A look (character, action,
 * direction, palette) selects a cached animation set, and the figure draws its own copy of one
 * variant, either rewritten in place or replaced by a fresh copy. During a walk, segmentStarted
 * picks the direction, step turns the distance covered into frames, and spriteStopped returns to
 * standing. For the own hero a stop also consults the links held by ClientMap and may send a trap
 * spell request or follow a link before any attack resumes. Tile changes wait in a list owned by
 * the figure until it is at their exact pixel.
 */
#include "client/view/ClientSprite.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/view/CMagicSpell.h"
#include "client/view/CharAnimSet.h"
#include "client/view/ClientMap.h"
#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/map/QEL_TiledMap.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

namespace {

// Cool-downs of the second and third trap spell of a map link.
constexpr uint32_t TRAP_COOLDOWN_MS[2] = {120000, 240000};

CharAnimSet* animSet(int character, int action, int direction) {
    return clientGlobals().getAnimSet(character, action, direction);
}

// A copy of the palette variant, started and marked in use; null when there is none.
std::unique_ptr<QEL_AnimatedShape> copyOfVariant(CharAnimSet* set, int palette, bool randomStart) {
    QEL_AnimatedShape* variant = set ? set->getVariant(palette) : nullptr;
    if (!variant) return nullptr;
    // Copying gives the figure its own current frame and timing, apart from other figures using
    // the same variant. The in-use mark set here is paired with clearInUse, which the owner calls
    // before dropping the copy.
    auto copy = std::make_unique<QEL_AnimatedShape>(*variant);
    copy->setCurrentFrame(0);
    copy->start(randomStart ? 1 : 0);
    copy->markInUse();
    return copy;
}

}  // namespace

int ClientSprite::frameTimeOf(int action) {
    switch (action) {
        case WALKING:
            return 190;
        case STANDING:
            return 150;
        case RECOILING:
        case DYING:
            return 40;
        default:
            return 50;
    }
}

int ClientSprite::footOffsetOf(int character) {
    if (character == 120) return 48;
    if (character == 122 || character == 127 || character == 128 || character == 129) return 70;
    return 35;
}

ClientSprite::ClientSprite(QEL_TiledMap* map, int x, int y, int character, int palette, int arrival)
    : QEL_sSprite(map, x, y, nullptr) {
    // An out-of-range character leaves the figure unwired, with default fields and no picture.
    // NO_CHARACTER passes this test: such a figure is wired but gets no animation.
    if (character < NO_CHARACTER || character >= CharAnimSet::CHARACTERS) return;
    wired_ = true;
    this->character = character;
    hasBow = bowCharacter(character) ? 1 : 0;
    direction = 0;
    action = STANDING;
    paletteIndex = palette;
    if (character >= 0) {
        animation = copyOfVariant(animSet(character, STANDING, 0), palette, true);
        if (animation) {
            speedChanged();
            // A held-back picture is loaded but not shown. While heldBack_ is set, setGraphic and
            // setLook change the animation without calling setShape.
            if (arrival == 1 && clientGlobals().heroInTransit == 0)
                heldBack_ = animation.get();
            else
                setShape(animation.get());
        }
    }
    setDrawOffsetY(footOffsetOf(character));
}

ClientSprite::~ClientSprite() {
    announceGone();
    timeRequest.cancel();
    forgetFlights();
    // Detaching comes before the delete, so the dying effect does not report back to a figure that
    // is half destroyed. An effect with another owner is merely let go.
    if (spellSprite) {
        QEL_Observer::detach(spellSprite);
        if (spellSprite->owner == this) delete spellSprite;
        spellSprite = nullptr;
    }
    clearTeleport();
    // The shape normally points into animation, so it is detached and nulled before the animation
    // is freed; the base destructor runs later and must not find a dangling pointer.
    if (shape_) QEL_Observer::detach(shape_);
    shape_ = nullptr;
    if (animation) animation->clearInUse();
    animation.reset();
    while (ListItem* item = tileUpdates.removeHead()) delete static_cast<TileUpdate*>(item);
}

bool ClientSprite::isOwnHero() const {
    return clientMap().getHeroSprite() == this;
}

// Leaves the figure without a shape when the old animation was the one shown, so the caller has to
// call setShape afterwards unless the picture is held back.
void ClientSprite::buildAnimation(bool randomStart) {
    std::unique_ptr<QEL_AnimatedShape> fresh =
        copyOfVariant(animSet(character, action, direction), paletteIndex, randomStart);
    // A look whose pictures cannot be had keeps the picture shown: the figure stays on the map
    // and under the pointer.
    if (!fresh) return;
    if (animation) animation->clearInUse();
    if (shape_ == animation.get()) setShape(nullptr);
    animation = std::move(fresh);
    speedChanged();
}

// The new look is stored before the set is fetched. If there is no set, the fields already hold
// the new values while the old picture stays.
void ClientSprite::setGraphic(int character, int action, int direction, int palette) {
    setGraphicsSystem(0);
    if (character >= 0) this->character = character;
    if (action >= 0) this->action = action;
    if (direction >= 0) this->direction = direction;
    if (palette >= 0) paletteIndex = palette;
    CharAnimSet* set = animSet(this->character, this->action, this->direction);
    if (!set) {
        diagOut("Failed to get animation - anim is NULL!\n");
        return;
    }
    if (animation) {
        // Rewriting the existing object keeps its address, so pointers to it such as shape_ remain
        // valid.
        set->applyTo(animation.get(), paletteIndex);
    } else {
        diagOut("**** paletteIndex = %d\n", paletteIndex);
        animation = copyOfVariant(set, paletteIndex, false);
        if (!animation) diagOut("setGraphic - failed to get animated shape\n");
    }
    setGraphicsSystem(0);
    if (!heldBack_) setShape(animation.get());
    speedChanged();
    hasBow = bowCharacter(this->character) ? 1 : 0;
    if (animation) {
        // A callback left from an earlier action must not fire during the new one. An attack plays
        // through once instead of repeating.
        animation->setFrameCallback(nullptr, 0);
        if (this->action == ATTACKING) animation->setOneShot(1);
    }
}

// Keeps the action and direction. Unlike in setGraphic, the palette is stored as given, even when
// negative, and NO_CHARACTER is recorded without touching the picture.
void ClientSprite::setLook(int character, int palette) {
    if (character < NO_CHARACTER || character >= CharAnimSet::CHARACTERS) return;
    paletteIndex = palette;
    this->character = character;
    if (character < 0) return;
    buildAnimation(true);
    if (!heldBack_) setShape(animation.get());
    hasBow = bowCharacter(character) ? 1 : 0;
    setDrawOffsetY(footOffsetOf(character));
}

void ClientSprite::preloadCharacter(int character) {
    if (character < 0) {
        diagOut("********* Error in preloadCharacter **********\n");
        return;
    }
    // The tables hold characters 0..158 only (slots 287..1240).
    if (character >= CharAnimSet::CHARACTERS) return;
    ClientGlobals& g = clientGlobals();
    // Each setGraphic call in the loop overwrites action, so it is saved here and restored at the
    // end. The figure keeps the preloaded character afterwards.
    const int entryAction = action;
    for (int a = 0; a < CharAnimSet::ACTIONS; ++a) {
        // Character 31 with action 2 gives set 188, hence char0188.ptb in slot 287 + 188 = 475.
        const int set = character * CharAnimSet::ACTIONS + a;
        const int slot = CharAnimSet::FIRST_SLOT + set;
        if (!g.shapeTables) continue;
        char name[64];
        std::snprintf(name, sizeof name, "\\Char\\char%04d.ptb", set);
        const std::string file = g.pictureFolder + name;
        g.shapeTables->setTableFile(slot, file.c_str());
        g.shapeTables->loadSlot(slot);
        if (g.shapeTables->getTable(slot)) setGraphic(character, a, -1, -1);
    }
    setGraphic(character, entryAction, -1, -1);
}

void ClientSprite::speedChanged() {
    if (!animation) return;
    animation->stop();
    animation->setFrameTime(frameTimeOf(action));
    animation->start(0);
}

void ClientSprite::moveListener() {
    ClientGlobals& g = clientGlobals();
    if (!isOwnHero() || !g.sound) return;
    int col = 0, row = 0;
    cellOf(col, row);
    g.sound->setListener(col, row);
}

void ClientSprite::segmentStarted(int x, int y) {
    setGraphicsSystem(0);
    // The figure is at a waypoint here, so changes queued for a point in mid-walk are applied
    // without waiting for a stop.
    applyTileUpdates();
    moveListener();
    // Nearly straight segments are snapped to an axis. With dx 30 and dy 100, 90 < 100 makes it
    // purely vertical; with dx 40, 120 is not below 100 and it stays diagonal.
    const int dx = std::abs(x - x_), dy = std::abs(y - y_);
    if (3 * dx < dy)
        x = x_;
    else if (3 * dy < dx)
        y = y_;
    // Screen y grows downwards, so a larger y means south. A segment without length returns and
    // leaves the look alone.
    int dir;
    if (x > x_)
        dir = y > y_ ? SOUTH_EAST : y < y_ ? NORTH_EAST : EAST;
    else if (x < x_)
        dir = y > y_ ? SOUTH_WEST : y < y_ ? NORTH_WEST : WEST;
    else if (y != y_)
        dir = y > y_ ? SOUTH : NORTH;
    else
        return;
    // Going on in the same direction keeps the current frame and the accumulated distance, so the
    // gait does not restart at every waypoint.
    if (action == WALKING && direction == dir) return;
    action = WALKING;
    direction = dir;
    walkAccumulator = 0;
    CharAnimSet* set = animSet(character, WALKING, direction);
    if (set && animation) {
        set->applyTo(animation.get(), paletteIndex);
        centerShape();
        speedChanged();
    }
}

int ClientSprite::frameDistance() const {
    // At speed 120 this is 12 + 45 = 57, one frame per 5.7 pixels. The division drops fractions.
    return character == 122 ? 30 : getCurrentSpeed() * 10 / 100 + 45;
}

void ClientSprite::subjectGone(QEL_Subject* subject) {
    // Clearing the pointers keeps step and the destructor from using an effect that has gone.
    if (spellSprite && subject == static_cast<QEL_Subject*>(spellSprite)) spellSprite = nullptr;
    if (teleportSprite && subject == static_cast<QEL_Subject*>(teleportSprite)) teleportSprite = nullptr;
    QEL_sSprite::subjectGone(subject);
}

void ClientSprite::step() {
    if (isDead()) return;
    // Taken before the base class moves the figure, since the distance walked is the difference.
    const int oldX = x_, oldY = y_;
    // Effects below 278 follow the figure.
    if (spellSprite && spellSprite->effectNumber < 278) spellSprite->moveTo(x_, y_ + 18);
    QEL_EntitySprite::step();
    moveListener();
    const double moved = std::hypot(static_cast<double>(x_ - oldX), static_cast<double>(y_ - oldY));
    // Counts tenths of a pixel and carries the remainder over. With a frame distance of 55, a 5
    // pixel step adds 50 and shows no new frame; the next makes 100, which advances one frame and
    // leaves 45.
    walkAccumulator += static_cast<int>(10.0 * moved);
    const int distance = frameDistance();
    if (distance > 0 && walkAccumulator >= distance) {
        const int frames = walkAccumulator / distance;
        walkAccumulator -= frames * distance;
        if (animation)
            for (int i = 0; i < frames; ++i) animation->nextFrame();
    }
    ClientGlobals& g = clientGlobals();
    if (isOwnHero() && g.dlgGameInfo && g.dlgGameInfo->isOpen()) {
        int col = 0, row = 0;
        cellOf(col, row);
        g.dlgGameInfo->mapName = clientMap().getMapName().getText();
        g.dlgGameInfo->mapX = col;
        g.dlgGameInfo->mapY = row;
        g.dlgGameInfo->refresh();
    }
}

void ClientSprite::spriteStopped() {
    if (isDead()) {
        diagOut("spriteStopped() - sprite is already dead!!!\n");
        return;
    }
    setGraphicsSystem(0);
    applyTileUpdates();
    moveListener();
    action = STANDING;
    CharAnimSet* set = animSet(character, STANDING, direction);
    walkAccumulator = 0;
    if (set && animation) {
        set->applyTo(animation.get(), paletteIndex);
        centerShape();
        speedChanged();
    }
    if (!map_) return;
    // Links and traps concern the own hero alone; other figures go straight back to their attack.
    if (!isOwnHero()) {
        attack.resume();
        return;
    }

    ClientGlobals& g = clientGlobals();
    ClientMap& cm = clientMap();
    const int tw = map_->getTileWidth(), th = map_->getTileHeight();
    int coarseCol = 0, coarseRow = 0;
    map_->screenToTileCoarse(x_ + tw / 2, y_ - th / 2, coarseCol, coarseRow);
    int col = 0, row = 0;
    cellOf(col, row);
    if (ClientMapLink* link = cm.findLink(coarseCol, coarseRow)) {
        // Link centres are staggered: even columns need a row divisible by 4, odd columns a row
        // that leaves 2. Cells (6, 8) and (7, 10) qualify, (6, 10) does not.
        const bool centre = (col % 2 == 0 && row % 4 == 0) || (col % 2 == 1 && (row + 2) % 4 == 0);
        // The walk must have been aimed at this cell; stopping on a centre for another reason
        // triggers nothing.
        if (centre && col == cm.pathTargetCol && row == cm.pathTargetRow) {
            // The trap takes precedence: the request is sent and the link is not followed during
            // this stop.
            if (link->trapSpells[0] > 0) {
                waitingForServer = 1;
                g.outBuffer.putByte(ClientMsgType::SPELL_AT_ENTITY);
                g.outBuffer.pushInt(getSpriteId());
                g.outBuffer.pushInt(link->trapSpells[0]);
                g.outBuffer.send();
                return;
            }
            if (link->destMap.length() > 0 && link->destLink.length() > 0) {
                cm.followMapLink(*link);
                return;
            }
        }
    }
    // Halves the fine cell to a coarse one, with odd columns on odd rows moved a row down: (7, 9)
    // becomes (3, 5), while (6, 9) becomes (3, 4).
    int c = col / 2, r = row / 2;
    if (c < col && r < row && col % 2 == 1 && row % 2 == 1) ++r;
    int cols[8] = {}, rows[8] = {};
    map_->getNeighbours8(c, r, cols, rows, 1);
    const uint32_t now = tickCount();
    for (int i = 0; i < 8; ++i) {
        ClientMapLink* link = cm.findLink(cols[i], rows[i]);
        if (!link) continue;
        // Entry 0 is the spell for standing on the link itself, so neighbours use entries 1 and 2,
        // each with its own cool-down. The first one ready is sent and ends the search.
        for (int k = 0; k < 2; ++k) {
            const int spell = link->trapSpells[k + 1];
            if (spell <= 0) continue;
            // The flag lets a trap that has not fired yet go off at once. Unsigned subtraction
            // stays right when the tick count wraps. For the second spell, exactly 120000 ms is
            // still too early.
            if (link->triggered[k] &&
                static_cast<uint32_t>(now - link->lastTrigger[k]) <= TRAP_COOLDOWN_MS[k])
                continue;
            waitingForServer = 1;
            link->triggered[k] = true;
            link->lastTrigger[k] = now;
            g.outBuffer.putByte(ClientMsgType::SPELL_AT_ENTITY);
            g.outBuffer.pushInt(getSpriteId());
            g.outBuffer.pushInt(spell);
            g.outBuffer.send();
            return;
        }
    }
    // Reached when no link or trap took over the stop.
    attack.resume();
}

void ClientSprite::queueTileUpdate(int x, int y, int layer, int shapeTable, int shape, int cell) {
    auto* u = new TileUpdate;
    u->x = x, u->y = y, u->layer = layer, u->shapeTable = shapeTable, u->shape = shape, u->cell = cell;
    tileUpdates.addHead(u);
    // The figure may already be at that pixel, in which case no later walk event is needed to
    // apply the change.
    applyTileUpdates();
}

void ClientSprite::applyTileUpdates() {
    ListItem* item = tileUpdates.first();
    while (item) {
        // Fetched first because the item may be deleted below. Entries for other points stay
        // queued.
        ListItem* next = item->getNext();
        auto* u = static_cast<TileUpdate*>(item);
        if (u->x == x_ && u->y == y_) {
            clientMap().setCellLayer(u->layer, u->shapeTable, u->shape, u->cell);
            tileUpdates.remove(u);
            delete u;
        }
        item = next;
    }
}
