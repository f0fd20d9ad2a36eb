// Sprites that fly in a straight line to a target at a speed in ms per pixel and delete
// themselves on the step after they arrive. A missile calls its arrival callback (code 0) when
// it goes; a spell leaves arrival to its owner and keeps a value and its launching object.
#pragma once

#include "qel/graphics/map/QEL_BaseSprite.h"

class QEL_Callback;

class QEL_MissileSprite : public QEL_BaseSprite {
public:
    QEL_MissileSprite(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape);
    ~QEL_MissileSprite() override;

    void getBounds(int& left, int& top, int& right, int& bottom) override;
    void draw(int dx, int dy) override;
    // The flight step; the sprite deletes itself once it has arrived.
    virtual void step();

    void launch(int speed, int heightOffset, int targetX, int targetY);
    void setArrivalCallback(QEL_Callback* callback) { arrival_ = callback; }
    QEL_Callback* getArrivalCallback() const { return arrival_; }
    bool hasArrived() const { return line_.xArrived && line_.yArrived; }
    void setSpeed(int speed) { speed_ = speed; }
    int getSpeed() const { return speed_; }
    void setHeightOffset(int offset) { heightOffset_ = offset; }
    int getHeightOffset() const { return heightOffset_; }
    const SpriteLine& getLine() const { return line_; }

protected:
    int heightOffset_ = 0;
    int speed_ = 5;
    QEL_Callback* arrival_ = nullptr;
    SpriteLine line_;
    bool callsOnArrival_ = true;
};

class QEL_MagicSpellSprite : public QEL_MissileSprite {
public:
    QEL_MagicSpellSprite(int value, QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape, void* launcher);
    ~QEL_MagicSpellSprite() override;

    int getValue() const { return value_; }
    void* getLauncher() const { return launcher_; }

private:
    int value_;
    void* launcher_;
};
