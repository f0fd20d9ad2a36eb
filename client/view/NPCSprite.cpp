/*
 * Builds an NPC's picture and keeps its two animation loops alternating. The constructor fills
 * both loops from one table and starts the first. From then on each finished cycle reaches
 * loopStep through NPCLoop, which counts down and swaps the loops. Still pictures have no loops
 * and take no part in this.
 */
#include "client/view/NPCSprite.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/Random.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_BaseTable.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

void NPCSprite::NPCLoop::callback(int code) {
    (void)code;
    owner_->loopStep();
}

NPCSprite::NPCSprite(QEL_TiledMap* map, int x, int y, int type) : QEL_sSprite(map, x, y, nullptr) {
    if (type >= FIRST_STILL_TYPE) animated = 0;
    ClientGlobals& g = clientGlobals();
    MGL_Shape palettePicture;
    palettePicture.loadOpaque("Misc\\npc03.pcx");
    PaletteEntry* palette = palettePicture.getPalette();
    QEL_ShapeTabManager* tables = g.shapeTables.get();
    // Leaving early keeps both loops null, which loopStep checks for.
    if (!tables) return;
    if (animated) {
        const int slot = FIRST_SLOT + type;
        // Types below 0 or up from 289 name slots without a file: no table, no picture.
        if (type < 0) return;
        tables->loadSlot(slot);
        QEL_BaseTable* table = tables->getTable(slot);
        if (!table) return;
        auto makeLoop = [&](int first) {
            auto shape = std::make_unique<QEL_AnimatedShape>(LOOP_FRAMES);
            shape->setCycleCallback(&loop);
            shape->setFrameTime(FRAME_MS);
            for (int i = 0; i < LOOP_FRAMES; ++i) {
                QEL_BaseShape* frame = table->getShape(first + i);
                if (!frame) break;
                shape->setFrame(i, frame);
            }
            return shape;
        };
        firstLoop = makeLoop(0);
        secondLoop = makeLoop(LOOP_FRAMES);
        setShape(firstLoop.get());
        setDrawOffsetY(35);
        if (palette) {
            firstLoop->setPalette(palette);
            secondLoop->setPalette(palette);
        }
        firstLoop->start(1);
    } else {
        QEL_Shape* still = tables->getShape(STILL_TABLE, type - FIRST_STILL_TYPE);
        if (still) setShape(still);
    }
}

// The order matters: shape_ may point into one of the loops, so it is detached and cleared before
// they are freed.
NPCSprite::~NPCSprite() {
    announceGone();
    if (shape_) QEL_Observer::detach(shape_);
    shape_ = nullptr;
    firstLoop.reset();
    secondLoop.reset();
}

// Counts cycles of the loop on show and swaps when remaining was 1. It starts at 2, so the first
// loop plays twice, the second once, and then the first for a number of cycles drawn from range(2,
// 5).
void NPCSprite::loopStep() {
    if (!animated || !firstLoop || !secondLoop) return;
    const int r = remaining;
    remaining = r - 1;
    if (r != 1) {
        (showingSecond ? secondLoop : firstLoop)->setCycleCallback(&loop);
        return;
    }
    if (showingSecond) {
        remaining = QEL_Random::range(2, 5);
        showingSecond = 0;
        setShape(firstLoop.get());
        secondLoop->stop();
        firstLoop->start(0);
        firstLoop->setCycleCallback(&loop);
    } else {
        remaining = 1;
        showingSecond = 1;
        setShape(secondLoop.get());
        firstLoop->stop();
        secondLoop->start(0);
        secondLoop->setCycleCallback(&loop);
    }
}
