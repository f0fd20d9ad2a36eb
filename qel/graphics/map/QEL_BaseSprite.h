// A shape placed at a pixel position on a tiled map, which draws it among its tiles. The sprite
// observes its shape and is a subject of its own (the map view follows a sprite through it).
// Walking sprites stand at the left edge and bottom of their fine tile's box
// (QEL_TiledMap::tileToScreenFine), so positions from minus one fine tile width up are valid;
// a check that fails prints "Sprite check failed - id %d at (%d, %d)\n" and goes on.
//
// Classes derived from a sprite call announceGone() first in their destructors (Subject.h).
#pragma once

#include <cstdint>

#include "qel/foundation/Subject.h"

class QEL_BaseShape;
class QEL_TiledMap;

// A straight segment walked or flown at a speed in milliseconds per pixel, driven by the tick
// count: each advance moves by the pixels the elapsed time is worth, split over x and y with
// the remainders carried, so the sprite follows the exact line without drift.
struct SpriteLine {
    int targetX = 0, targetY = 0;
    int length = 0;
    int dx = 0, dy = 0;
    int remX = 0, remY = 0;
    int xArrived = 1, yArrived = 1;
    uint32_t lastTick = 0;
    int averageInterval = 0;  // kept for the owner

    // Target stored, arrived flags cleared, length rounded; false for a zero-length line.
    bool start(int x, int y, int tx, int ty);
    // The step toward the target from (x, y) at speed ms per pixel (at least one pixel).
    void advance(int speed, int x, int y, int& ax, int& ay);
};

class QEL_BaseSprite : public QEL_Observer, public QEL_Subject {
public:
    static constexpr unsigned SANITY = 0x55555555u;
    static constexpr int MAX_POSITION = 99999;
    enum { KIND_STANDING = 0, KIND_FLAT = 1 };

    QEL_BaseSprite(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape);
    QEL_BaseSprite(int kind, QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape);
    ~QEL_BaseSprite() override;

    void update(QEL_Subject* subject) override { (void)subject; }
    void subjectGone(QEL_Subject* subject) override;
    virtual void getBounds(int& left, int& top, int& right, int& bottom) = 0;
    virtual void setPosition(int x, int y) {
        x_ = x;
        y_ = y;
    }
    virtual void setShape(QEL_BaseShape* shape);
    virtual void draw(int dx, int dy) = 0;
    virtual void getCenter(int& x, int& y);

    // True when the sprite is sound (sanity word, position); otherwise prints why.
    bool check() const;
    void moveTo(int x, int y);
    int getWidth() const;
    int getHeight() const;
    void getTile(int& col, int& row) const;

    int getX() const { return x_; }
    int getY() const { return y_; }
    QEL_BaseShape* getShape() const { return shape_; }
    QEL_TiledMap* getMap() const { return map_; }
    int getKind() const { return kind_; }
    int getSpriteId() const { return spriteId_; }
    void setSpriteId(int id) { spriteId_ = id; }
    int isMoving() const { return moving_; }
    QEL_BaseSprite* getAttached() const { return attached_; }
    void setAttached(QEL_BaseSprite* sprite) { attached_ = sprite; }

protected:
    void notifyMap();

    QEL_TiledMap* map_;
    QEL_BaseShape* shape_;
    int x_, y_;
    unsigned sanity_ = SANITY;
    int spriteId_ = 0;
    int moving_ = 0;
    QEL_BaseSprite* attached_ = nullptr;
    int kind_ = 0;
};
