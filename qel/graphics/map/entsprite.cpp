/*
 * Walks sprites along straight segments between queued waypoints and draws them standing on their
 * bottom edge. walkTo() starts a segment at once or adds to the queue. From then on step() takes
 * the next waypoint whenever both axes have arrived, adjusts the speed and moves the sprite by
 * what line_ says is due. The queue length sets the speed, so with ramping on, step() and walkTo()
 * recompute the target after changing the queue.
 */
#include "qel/graphics/map/entsprite.h"

#include <cstdint>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/map/QEL_TiledMap.h"

namespace {
constexpr const char* SOURCE_NAME = "entsprite.cpp";
constexpr int DEFAULT_VELOCITY = 20;

// The client's own sprite: one, set and read by the client.
QEL_sSprite* currentSprite = nullptr;

bool passed(int value, int target, int direction) {
    return direction > 0 ? value > target : direction < 0 ? value < target : false;
}
}  // namespace

// ---- QEL_EntitySprite ----

QEL_EntitySprite::QEL_EntitySprite(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape)
    : QEL_BaseSprite(map, x, y, shape) {}

QEL_EntitySprite::QEL_EntitySprite(int kind, QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape)
    : QEL_BaseSprite(kind, map, x, y, shape) {}

QEL_EntitySprite::~QEL_EntitySprite() {
    announceGone();
}

void QEL_EntitySprite::subjectGone(QEL_Subject* subject) {
    if (subject == marker_) marker_ = nullptr;
    QEL_BaseSprite::subjectGone(subject);
}

void QEL_EntitySprite::getBounds(int& left, int& top, int& right, int& bottom) {
    if (!shape_) return;
    left = x_ + drawOffsetX_;
    right = left + shape_->getWidth();
    bottom = y_;
    top = y_ + drawOffsetY_ - shape_->getHeight();
}

void QEL_EntitySprite::getCenter(int& x, int& y) {
    int left = 0, top = 0, right = 0, bottom = 0;
    getBounds(left, top, right, bottom);
    x = (left + right) / 2;
    // The draw offset contained in top cancels out, leaving the middle of the undisplaced shape:
    // y_ 100, offset -10 and height 40 give top 50, and (50 + 100 + 10) / 2 = 80.
    y = (top + bottom - drawOffsetY_) / 2;
}

void QEL_EntitySprite::centerShape() {
    int tile = map_ ? map_->getTileWidth() : 0;
    // A shape wider than the tile gets a negative offset: 64 on a 48 tile gives -8, an equal
    // overhang on both sides.
    drawOffsetX_ = (tile - (shape_ ? shape_->getWidth() : 0)) >> 1;
}

void QEL_EntitySprite::setShape(QEL_BaseShape* shape) {
    QEL_BaseSprite::setShape(shape);
    centerShape();
}

void QEL_EntitySprite::setMarkerShape(QEL_BaseShape* shape) {
    if (marker_) QEL_Observer::detach(marker_);
    marker_ = shape;
    if (marker_) QEL_Observer::attach(marker_);
    notifyMap();
}

void QEL_EntitySprite::draw(int dx, int dy) {
    if (marker_) {
        int lift = shape_ ? marker_->getHeight() : 0;
        marker_->draw(dx + x_ + markerOffsetX_, dy + y_ - lift + markerOffsetY_);
    }
    if (shape_) shape_->draw(dx + x_ + drawOffsetX_, dy + y_ + drawOffsetY_ - shape_->getHeight());
    if (attached_) attached_->draw(dx, dy);
}

void QEL_EntitySprite::setVelocity(int v) {
    if (v == 0) {
        diagOut("Illegal sprite velocity - %d (%s.%d)\n", v, SOURCE_NAME, __LINE__);
        v = DEFAULT_VELOCITY;
    }
    // While ramping, the current speed stays and rampStep() closes the gap bit by bit; otherwise
    // the new speed applies at once.
    if (!ramping_ || velocity_ == 0) currentSpeed_ = targetSpeed_ = v;
    velocity_ = v;
    if (ramping_) recomputeTarget();
}

// More waypoints mean fewer ms per pixel and bigger ramp steps: velocity 20 gives a target of 20
// for up to two waypoints, 16 for three, 13 for four, 10 for five and 6 beyond that.
void QEL_EntitySprite::recomputeTarget() {
    int n = waypoints_.getCount();
    int target = velocity_, size = 1;
    if (n == 3) {
        target = static_cast<int>(int64_t{velocity_} * 80 / 100);
    } else if (n == 4) {
        target = static_cast<int>(int64_t{velocity_} * 65 / 100), size = 2;
    } else if (n == 5) {
        target = velocity_ / 2, size = 3;
    } else if (n >= 6) {
        target = velocity_ / 3, size = 4;
    }
    // Integer division can reach 0, as with velocity 2 and six waypoints, and 0 is not a legal
    // speed.
    if (target == 0) target = velocity_ < 0 ? -1 : 1;
    targetSpeed_ = target;
    rampStep_ = currentSpeed_ < target ? size : currentSpeed_ > target ? -size : 0;
}

void QEL_EntitySprite::rampStep() {
    if (rampStep_ == 0) return;
    if (currentSpeed_ == targetSpeed_) {
        rampStep_ = 0;
        return;
    }
    currentSpeed_ += rampStep_;
    // Ends the ramp exactly on the target: 14 - 2 = 12 with a target of 13 becomes 13.
    if ((rampStep_ > 0 && currentSpeed_ >= targetSpeed_) ||
        (rampStep_ < 0 && currentSpeed_ <= targetSpeed_)) {
        currentSpeed_ = targetSpeed_;
        rampStep_ = 0;
    }
    if (currentSpeed_ == 0) {
        diagOut("Pix advance is zero!!! %s.%d\n", SOURCE_NAME, __LINE__);
        currentSpeed_ = 1;
    }
    speedChanged();
}

void QEL_EntitySprite::startSegment(int x, int y) {
    moving_ = 1;
    segmentStarted(x, y);
    line_.start(x_, y_, x, y);
}

QEL_Pair* QEL_EntitySprite::firstWaypoint() const {
    return static_cast<QEL_Pair*>(waypoints_.first());
}

void QEL_EntitySprite::step() {
    while (line_.xArrived && line_.yArrived) {
        QEL_Pair* next = static_cast<QEL_Pair*>(waypoints_.removeHead());
        if (!next) {
            // Further steps with both axes arrived and an empty queue come here again, so
            // spriteStopped() must bear repeated calls.
            moving_ = 0;
            spriteStopped();
            return;
        }
        int nx = next->x, ny = next->y;
        delete next;
        if (ramping_) recomputeTarget();
        if (nx == x_ && ny == y_) continue;
        startSegment(nx, ny);
    }
    rampStep();
    int ax = 0, ay = 0;
    line_.advance(currentSpeed_, x_, y_, ax, ay);
    QEL_Pair* after = firstWaypoint();
    int newX = x_ + ax, newY = y_ + ay;
    int dirX = line_.targetX - x_, dirY = line_.targetY - y_;
    if (newX == line_.targetX) {
        line_.xArrived = 1;
    } else if (passed(newX, line_.targetX, dirX)) {
        line_.xArrived = 1;
        // An overshoot is kept only when the next waypoint lies still further the same way, so the
        // sprite does not jerk back. Walking right to 96 and landing on 99, it stays at 99 if the
        // next x is 144, but is set to 96 if that is 48 or the queue is empty.
        if (!(after && !passed(newX, after->x, dirX) && newX != after->x)) newX = line_.targetX;
    }
    if (newY == line_.targetY) {
        line_.yArrived = 1;
    } else if (passed(newY, line_.targetY, dirY)) {
        line_.yArrived = 1;
        if (!(after && !passed(newY, after->y, dirY) && newY != after->y)) newY = line_.targetY;
    }
    // passed() is false for direction 0, so an axis with no distance left is marked here; step()
    // waits for both axes.
    if (dirX == 0) line_.xArrived = 1;
    if (dirY == 0) line_.yArrived = 1;
    moveTo(newX, newY);
}

// ---- QEL_sSprite ----

QEL_sSprite::~QEL_sSprite() {
    announceGone();
    if (currentSprite == this) currentSprite = nullptr;
}

void QEL_sSprite::setHeroSprite(QEL_sSprite* sprite) {
    currentSprite = sprite;
}

QEL_sSprite* QEL_sSprite::getHeroSprite() {
    return currentSprite;
}

void QEL_sSprite::stopWalking() {
    waypoints_.clear();
    moving_ = 0;
}

// match must be in the list; any other pointer would empty it.
void QEL_sSprite::skipToQueued(QEL_Pair* match) {
    while (waypoints_.first() && waypoints_.first() != match) delete waypoints_.removeHead();
}

void QEL_sSprite::walkTo(int x, int y, int queue) {
    if (moving_) {
        if (x == line_.targetX && y == line_.targetY) {
            waypoints_.clear();
        } else {
            QEL_Pair* match = nullptr;
            if (queue)
                for (auto* p = static_cast<QEL_Pair*>(waypoints_.last()); p && !match;
                     p = static_cast<QEL_Pair*>(p->getPrev()))
                    if (p->x == x && p->y == y) match = p;
            if (match)
                skipToQueued(match);
            else
                waypoints_.addTail(new QEL_Pair(x, y));
        }
        if (ramping_) recomputeTarget();
        return;
    }
    if (x == x_ && y == y_) return;
    if (ramping_) recomputeTarget();
    startSegment(x, y);
    // Dates the line back by one pixel's time, 20 ms at speed 20. This comes after startSegment()
    // so that starting the line cannot overwrite it.
    line_.lastTick = tickCount() - static_cast<uint32_t>(currentSpeed_);
}
