/*
 * Draws an effect picture above its map position and, after it, the attached sprite, which appears
 * even when there is no shape.
 */
#include "client/view/CMagicSpell.h"

#include "qel/graphics/QEL_Shape.h"

CMagicSpell::CMagicSpell(QEL_TiledMap* map, int x, int y, QEL_BaseShape* shape, ClientSprite* owner)
    : QEL_BaseSprite(KIND_FLAT, map, x, y, nullptr), owner(owner) {
    setShape(shape);
}

CMagicSpell::~CMagicSpell() {
    announceGone();
}

void CMagicSpell::getBounds(int& left, int& top, int& right, int& bottom) {
    left = top = right = bottom = 0;
    if (!shape_) return;
    left = x_;
    top = y_ + offsetY - shape_->getHeight();
    right = x_ + shape_->getWidth();
    bottom = y_;
}

void CMagicSpell::draw(int dx, int dy) {
    // Height is subtracted because y marks the foot: y 100, offset 10 and height 60 start at 50.
    if (shape_) shape_->draw(dx + x_ + offsetX, dy + y_ + offsetY - shape_->getHeight());
    if (attached_) attached_->draw(dx, dy);
}
