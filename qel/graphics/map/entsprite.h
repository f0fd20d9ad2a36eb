// Walking sprites. QEL_EntitySprite walks a first-in, first-out list of waypoints at a velocity
// (ms per pixel; smaller is faster) that ramps up while the path ahead grows and down as it
// shrinks; QEL_sSprite adds the walking commands and is the base of the client's hero, monster
// and NPC sprites. Movement follows the tick count, so speed does not depend on the frame rate;
// the owner calls step() from its timers.
#pragma once

#include "qel/foundation/List.h"
#include "qel/foundation/Path.h"
#include "qel/graphics/map/QEL_BaseSprite.h"

class QEL_EntitySprite : public QEL_BaseSprite {
public:
    QEL_EntitySprite(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape);
    QEL_EntitySprite(int kind, QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape);
    ~QEL_EntitySprite() override;

    void subjectGone(QEL_Subject* subject) override;
    void getBounds(int& left, int& top, int& right, int& bottom) override;
    void setShape(QEL_BaseShape* shape) override;
    void draw(int dx, int dy) override;
    void getCenter(int& x, int& y) override;

    // Hooks for the client's sprites.
    virtual void segmentStarted(int x, int y) { (void)x, (void)y; }
    virtual void spriteStopped() {}
    virtual void speedChanged() {}
    virtual void stopWalking() = 0;
    virtual void walkTo(int x, int y, int queue) = 0;
    virtual void step();

    void setMarkerShape(QEL_BaseShape* shape);
    QEL_BaseShape* getMarkerShape() const { return marker_; }
    void setMarkerOffset(int x, int y) { markerOffsetX_ = x, markerOffsetY_ = y; }
    void setDrawOffsetY(int y) { drawOffsetY_ = y; }
    int getDrawOffsetX() const { return drawOffsetX_; }
    int getDrawOffsetY() const { return drawOffsetY_; }
    void centerShape();

    void setVelocity(int v);
    int getVelocity() const { return velocity_; }
    int getCurrentSpeed() const { return currentSpeed_; }
    int getTargetSpeed() const { return targetSpeed_; }
    int getRampStep() const { return rampStep_; }
    void setRamping(int on) { ramping_ = on; }
    int isWalking() const { return moving_; }
    int getWaypointCount() const { return waypoints_.getCount(); }
    int getAverageStepInterval() const { return line_.averageInterval; }
    const SpriteLine& getLine() const { return line_; }

protected:
    void recomputeTarget();
    void rampStep();
    void startSegment(int x, int y);
    QEL_Pair* firstWaypoint() const;

    QEL_BaseShape* marker_ = nullptr;
    int drawOffsetX_ = 0, drawOffsetY_ = 0;
    int markerOffsetX_ = 0, markerOffsetY_ = 0;
    SpriteLine line_;
    int ramping_ = 1;
    int velocity_ = 20, currentSpeed_ = 20, rampStep_ = 0, targetSpeed_ = 20;
    List waypoints_;  // QEL_Pair, walked from the head
};

class QEL_sSprite : public QEL_EntitySprite {
public:
    using QEL_EntitySprite::QEL_EntitySprite;
    ~QEL_sSprite() override;

    void stopWalking() override;
    void walkTo(int x, int y, int queue) override;

    // The client's own sprite (the hero); cleared when that sprite goes.
    static void setHeroSprite(QEL_sSprite* sprite);
    static QEL_sSprite* getHeroSprite();

private:
    void skipToQueued(QEL_Pair* match);
};
