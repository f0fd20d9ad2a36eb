/*
 * Flies a sprite to its target. launch() sets up the line and its start tick; each step() asks the
 * line for the distance on both axes, caps it at the target and moves the sprite. The step that
 * finds both axes arrived deletes the sprite, and the arrival callback is made from the
 * destructor.
 */
#include "qel/graphics/map/QEL_MissileSprite.h"

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/QEL_Shape.h"

namespace {
// One axis of a flight step: arrived at or past the target, clamped there.
int flyAxis(int from, int step, int target, int& arrived) {
    int to = from + step;
    int direction = target - from;
    // Passing the target counts as arriving: from 90 with step 15 and target 100, to is 105 and
    // 100 is returned.
    if (to == target || (direction >= 0 && to > target) || (direction <= 0 && to < target)) {
        arrived = 1;
        return target;
    }
    return to;
}
}  // namespace

QEL_MissileSprite::QEL_MissileSprite(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape)
    : QEL_BaseSprite(map, x, y, shape) {}

QEL_MissileSprite::~QEL_MissileSprite() {
    announceGone();
    // Runs on any deletion, so a missile removed in mid-flight makes this call too.
    if (callsOnArrival_ && arrival_) arrival_->callback(0);
}

void QEL_MissileSprite::getBounds(int& left, int& top, int& right, int& bottom) {
    int w = shape_ ? shape_->getWidth() : 0, h = shape_ ? shape_->getHeight() : 0;
    left = x_;
    right = x_ + w;
    bottom = y_;
    top = y_ + heightOffset_ - h;
}

void QEL_MissileSprite::draw(int dx, int dy) {
    if (shape_) shape_->draw(dx + x_, dy + y_ + heightOffset_ - shape_->getHeight());
    if (attached_) attached_->draw(dx, dy);
}

void QEL_MissileSprite::launch(int speed, int heightOffset, int targetX, int targetY) {
    speed_ = speed;
    heightOffset_ = heightOffset;
    moving_ = 1;
    if (!line_.start(x_, y_, targetX, targetY)) {
        diagOut("Bad Line length...\n");
        // A line that cannot start counts as arrived, so the next step() deletes the sprite.
        line_.xArrived = line_.yArrived = 1;
    }
    line_.lastTick = tickCount();
}

void QEL_MissileSprite::step() {
    if (line_.xArrived && line_.yArrived) {
        moving_ = 0;
        // No member may be touched after this, and the caller must not use the sprite again.
        delete this;
        return;
    }
    int ax = 0, ay = 0;
    line_.advance(speed_, x_, y_, ax, ay);
    int nx = line_.xArrived ? x_ : flyAxis(x_, ax, line_.targetX, line_.xArrived);
    int ny = line_.yArrived ? y_ : flyAxis(y_, ay, line_.targetY, line_.yArrived);
    moveTo(nx, ny);
}

QEL_MagicSpellSprite::QEL_MagicSpellSprite(int value, QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape,
                                           void* launcher)
    : QEL_MissileSprite(map, x, y, shape), value_(value), launcher_(launcher) {
    // Read by the base destructor, which then leaves arrival_ alone.
    callsOnArrival_ = false;
}

QEL_MagicSpellSprite::~QEL_MagicSpellSprite() {
    announceGone();
}
