/*
 * Stands in for a shape of a table and passes calls on to the real one. Each forwarding method
 * starts with resolve(), which asks the table until it gets a shape and then keeps that pointer.
 * The shape is borrowed, so it is never deleted here and must stay alive as long as the
 * placeholder is used.
 */
#include "qel/graphics/QEL_HollowShape.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_BaseTable.h"

QEL_HollowShape::QEL_HollowShape(QEL_BaseTable* table, int index) : table_(table), index_(index) {}

QEL_HollowShape::~QEL_HollowShape() {
    announceGone();
}

QEL_Shape* QEL_HollowShape::resolve() {
    // Nothing found is asked again next time: the table may not be loaded yet.
    if (!resolved_ && table_) {
        // This function does not restore the earlier selection, so a first use may leave another
        // graphics system current.
        setGraphicsSystem(0);
        resolved_ = table_->getShape(index_);
    }
    return resolved_;
}

int QEL_HollowShape::getWidth() {
    return resolve() ? resolved_->getWidth() : 0;
}
int QEL_HollowShape::getHeight() {
    return resolve() ? resolved_->getHeight() : 0;
}
void QEL_HollowShape::drawOpaque(int x, int y) {
    if (resolve()) resolved_->drawOpaque(x, y);
}
void QEL_HollowShape::draw(int x, int y) {
    if (resolve()) resolved_->draw(x, y);
}
void QEL_HollowShape::drawScaled(int x1, int y1, int x2, int y2) {
    if (resolve()) resolved_->drawScaled(x1, y1, x2, y2);
}
int QEL_HollowShape::hasTransparency() {
    return resolve() ? resolved_->hasTransparency() : 0;
}
QEL_Color QEL_HollowShape::getTransparentColor() {
    return resolve() ? resolved_->getTransparentColor() : QEL_Color(0);
}
PaletteEntry* QEL_HollowShape::getPalette() {
    return resolve() ? resolved_->getPalette() : nullptr;
}
int QEL_HollowShape::isTransparentAt(int x, int y) {
    return resolve() ? resolved_->isTransparentAt(x, y) : 0;
}
void QEL_HollowShape::savePCX(const char* path) {
    if (resolve()) resolved_->savePCX(path);
}
void QEL_HollowShape::compress() {
    if (resolve()) resolved_->compress();
}
int QEL_HollowShape::isCompressed() {
    return resolve() ? resolved_->isCompressed() : 0;
}
// Without a shape the four edges keep whatever the caller put in them.
void QEL_HollowShape::getBounds(int& left, int& top, int& right, int& bottom) {
    if (resolve()) resolved_->getBounds(left, top, right, bottom);
}
// With no shape nothing is written, and that counts as success.
bool QEL_HollowShape::writeRaw(FILE* file) {
    return resolve() ? resolved_->writeRaw(file) : true;
}
// The mark goes to the resolved shape only. The placeholder's own inUse_ stays 0, so its
// destruction does not trip the in-use check in QEL_BaseShape.
void QEL_HollowShape::markInUse() {
    if (resolve()) resolved_->markInUse();
}
void QEL_HollowShape::clearInUse() {
    if (resolve()) resolved_->clearInUse();
}
