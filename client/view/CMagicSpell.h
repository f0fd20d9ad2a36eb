// The sprite that shows a spell or teleport effect over a figure: a flat picture sprite whose
// shape is an animation, drawn with a fixed offset from its position. It does not move by
// itself; the figure it belongs to moves it while walking and deletes it.
#pragma once

#include "qel/graphics/map/QEL_BaseSprite.h"

class ClientSprite;

class CMagicSpell : public QEL_BaseSprite {
public:
    CMagicSpell(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape, ClientSprite* owner);
    ~CMagicSpell() override;

    void getBounds(int& left, int& top, int& right, int& bottom) override;
    void draw(int dx, int dy) override;
    void step() {}

    ClientSprite* owner;
    int offsetX = -23;
    int offsetY = 10;
    int effectNumber = 0;
};
