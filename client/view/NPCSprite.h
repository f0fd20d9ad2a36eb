// The figure of a non-player character: it stands on its cell, carries its map record for the
// talk and the tooltip, and for an animated type (below 300) plays the first of two 16-frame
// loops of its table (slot 1241 + type) with short turns of the second at irregular intervals.
// Types from 300 on are still pictures of table 20. Its sprite id is -1.
// User-interface thread only.
#pragma once

#include <memory>

#include "qel/foundation/TimeReq.h"
#include "qel/graphics/map/entsprite.h"

class MapNpc;
class QEL_AnimatedShape;

class NPCSprite : public QEL_sSprite {
public:
    static constexpr int FIRST_STILL_TYPE = 300;
    static constexpr int STILL_TABLE = 20;
    static constexpr int FIRST_SLOT = 1241;
    static constexpr int LOOP_FRAMES = 16;
    static constexpr int FRAME_MS = 100;

    class NPCLoop : public QEL_Callback {
    public:
        explicit NPCLoop(NPCSprite* owner) : owner_(owner) {}
        void callback(int code) override;

    private:
        NPCSprite* owner_;
    };

    NPCSprite(QEL_TiledMap* map, int x, int y, int type);
    ~NPCSprite() override;

    void loopStep();

    MapNpc* mapNpc = nullptr;  // not owned
    int isAnimated() const { return animated; }
    int isShowingSecond() const { return showingSecond; }
    int getRemaining() const { return remaining; }
    QEL_AnimatedShape* getFirstLoop() const { return firstLoop.get(); }
    QEL_AnimatedShape* getSecondLoop() const { return secondLoop.get(); }

private:
    NPCLoop loop{this};
    int showingSecond = 0;
    int remaining = 2;
    std::unique_ptr<QEL_AnimatedShape> firstLoop;
    std::unique_ptr<QEL_AnimatedShape> secondLoop;
    int animated = 1;
};
