/*
 * Ties a sprite's position and shape to its map, and steps moving things along straight lines. A
 * sprite registers with its map and observes its shape from construction on; moveTo and setShape
 * then tell the map of each change, while the inline setPosition does not. SpriteLine stands
 * apart: start fixes the line, and each advance returns a step that the caller must add to the
 * position itself.
 */
#include "qel/graphics/map/QEL_BaseSprite.h"

#include <cmath>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/map/QEL_TiledMap.h"

QEL_BaseSprite::QEL_BaseSprite(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape)
    : QEL_BaseSprite(KIND_STANDING, map, x, y, shape) {}

QEL_BaseSprite::QEL_BaseSprite(int kind, QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape)
    : map_(map), shape_(shape), x_(x), y_(y), kind_(kind) {
    if (shape_) QEL_Observer::attach(shape_);
    if (map_) map_->addSprite(this);
}

QEL_BaseSprite::~QEL_BaseSprite() {
    x_ = y_ = 0;
    if (map_) map_->removeSprite(this);
    // Cleared so that check() fails on a sprite already destroyed.
    sanity_ = 0;
    announceGone();
}

// Forgets whichever subject is going away, so the destructor and notifyMap no longer call through
// it.
void QEL_BaseSprite::subjectGone(QEL_Subject* subject) {
    if (subject == shape_) shape_ = nullptr;
    if (subject == map_) map_ = nullptr;
}

void QEL_BaseSprite::notifyMap() {
    if (map_) map_->spriteChanged();
}

void QEL_BaseSprite::setShape(QEL_BaseShape* shape) {
    setGraphicsSystem(0);
    if (shape_) QEL_Observer::detach(shape_);
    shape_ = shape;
    if (shape_) QEL_Observer::attach(shape_);
    notifyMap();
}

void QEL_BaseSprite::getCenter(int& x, int& y) {
    int left = 0, top = 0, right = 0, bottom = 0;
    getBounds(left, top, right, bottom);
    x = (left + right) / 2;
    y = (top + bottom) / 2;
}

bool QEL_BaseSprite::check() const {
    int low = map_ ? -map_->getTileWidth() : 0;
    if (sanity_ == SANITY && x_ >= low && y_ >= low && x_ <= MAX_POSITION && y_ <= MAX_POSITION) return true;
    diagOut("Sprite check failed - id %d at (%d, %d)\n", spriteId_, x_, y_);
    return false;
}

void QEL_BaseSprite::moveTo(int x, int y) {
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    notifyMap();
}

int QEL_BaseSprite::getWidth() const {
    return shape_ ? shape_->getWidth() : 0;
}

int QEL_BaseSprite::getHeight() const {
    return shape_ ? shape_->getHeight() : 0;
}

void QEL_BaseSprite::getTile(int& col, int& row) const {
    col = row = 0;
    if (!map_ || !shape_) return;
    // The position is the left edge and bottom of the tile's box, so half a tile right and half a
    // tile up tests its centre: with 40 × 20 tiles, (100, 60) looks up (120, 50).
    map_->screenToTileFine(x_ + map_->getTileWidth() / 2, y_ - map_->getTileHeight() / 2, col, row);
}

// Leaves lastTick alone, so the first advance measures its time from whatever value it holds.
bool SpriteLine::start(int x, int y, int tx, int ty) {
    targetX = tx, targetY = ty;
    xArrived = yArrived = 0;
    dx = tx - x, dy = ty - y;
    length =
        static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy)));
    remX = remY = 0;
    return length != 0;
}

void SpriteLine::advance(int speed, int x, int y, int& ax, int& ay) {
    if (speed <= 0) speed = 1;
    uint32_t now = tickCount();
    int elapsed = tickDiff(now, lastTick);
    if (elapsed < 0) elapsed = 0;
    if (elapsed > speed / 2) averageInterval = (elapsed + averageInterval) / 2;
    lastTick = now;
    // Whole pixels only: 35 ms at speed 10 give 3, and the 5 ms left over are dropped because
    // lastTick is already now.
    int pixels = elapsed / speed;
    if (pixels < 1) pixels = 1;
    // Turns the direction round when the position has passed the target on that axis, so later
    // steps lead back to it.
    if ((targetX - x) * static_cast<long long>(dx) < 0) dx = -dx;
    if ((targetY - y) * static_cast<long long>(dy) < 0) dy = -dy;
    if (length <= 0) {
        ax = ay = 0;
        return;
    }
    // For dx 30, dy 40 and length 50, one-pixel steps give x sums of 30 then 60: first no move
    // with 30 carried, then 1 pixel with 10 carried.
    long long nx = static_cast<long long>(pixels) * dx + remX,
              ny = static_cast<long long>(pixels) * dy + remY;
    ax = static_cast<int>(nx / length), remX = static_cast<int>(nx % length);
    ay = static_cast<int>(ny / length), remY = static_cast<int>(ny % length);
}
