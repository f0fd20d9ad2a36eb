/*
 * Stores a map as two grids over the same ground: coarse cells for the ground, upper and object
 * tiles, fine cells for the fine tiles, the cell bytes and the places of sprites. Tile sizes come
 * first, then resize() builds the layers, and only then do the tile setters have an effect. Layers
 * are flat vectors indexed by column + row * columns, holding shapes the map does not delete.
 * Sprites are kept in a list, and assignSpritesToTiles() works out from it which sprite is on
 * which cell, so those arrays are only as fresh as its last call.
 */
#include "qel/graphics/map/QEL_TiledMap.h"

#include <algorithm>

#include "platform/log/Diag.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/map/QEL_BaseSprite.h"

namespace {
// The region two grids share, copied by position.
template <class T>
std::vector<T> regrid(const std::vector<T>& old, int oldCols, int oldRows, int cols, int rows, T fill) {
    // Both factors are widened first, so the product is not formed in int.
    std::vector<T> out(static_cast<size_t>(cols) * static_cast<size_t>(rows), fill);
    int c = std::min(oldCols, cols), r = std::min(oldRows, rows);
    if (old.empty()) return out;
    // Goes row by row because the row length changes: from 4 columns to 6, row 1 moves from index
    // 4 to index 6, and its columns 4 and 5 keep the fill value.
    for (int y = 0; y < r; ++y)
        std::copy_n(old.begin() + static_cast<long>(y) * oldCols, c,
                    out.begin() + static_cast<long>(y) * cols);
    return out;
}
}  // namespace

QEL_TiledMap::QEL_TiledMap() = default;

// The copy shares the tile shapes but takes no sprites or labels: standing_ and flat_ get the same
// sizes, filled with null. The subject part is built afresh, not copied from the other map.
QEL_TiledMap::QEL_TiledMap(const QEL_TiledMap& other)
    : QEL_Subject(),
      labelsEnabled(other.labelsEnabled),
      showGrid(other.showGrid),
      ownerValue(other.ownerValue),
      ownerColor(other.ownerColor),
      gridColor(other.gridColor),
      cornerIconVisible_(other.cornerIconVisible_),
      iconBVisible_(other.iconBVisible_),
      iconAVisible_(other.iconAVisible_),
      coarseCols_(other.coarseCols_),
      coarseRows_(other.coarseRows_),
      fineCols_(other.fineCols_),
      fineRows_(other.fineRows_),
      coarseW_(other.coarseW_),
      coarseH_(other.coarseH_),
      fineW_(other.fineW_),
      fineH_(other.fineH_),
      coarseCells_(other.coarseCells_),
      objectLayer_(other.objectLayer_),
      groundLayer_(other.groundLayer_),
      upperLayer_(other.upperLayer_),
      fineLayer_(other.fineLayer_),
      standing_(other.standing_.size(), nullptr),
      flat_(other.flat_.size(), nullptr),
      largestH_(other.largestH_),
      largestW_(other.largestW_),
      cellBytes_(other.cellBytes_),
      layersExist_(other.layersExist_) {}

QEL_TiledMap::~QEL_TiledMap() {
    // Comes first, so that observers hear of it while the labels and the sprite list are still
    // there.
    announceGone();
    while (void* label = labels_.removeHead()) delete static_cast<MapLabel*>(label);
    // Sprites still on the map forget it (they are not ours to delete).
    for (PtrListItem* n = sprites_.first(); n; n = n->next())
        static_cast<QEL_BaseSprite*>(n->getPointer())->subjectGone(this);
}

// The largest sizes only grow here: replacing a big shape with a small one does not lower them. A
// null shape, which clears a tile, has no size to count.
void QEL_TiledMap::raiseLargest(QEL_BaseShape* shape) {
    if (!shape) return;
    largestW_ = std::max(largestW_, shape->getWidth());
    largestH_ = std::max(largestH_, shape->getHeight());
}

void QEL_TiledMap::setCoarseTileWidth(int w) {
    coarseW_ = w;
    largestW_ = std::max(largestW_, w);
}
void QEL_TiledMap::setCoarseTileHeight(int h) {
    coarseH_ = h;
    largestH_ = std::max(largestH_, h);
}
void QEL_TiledMap::setFineTileWidth(int w) {
    fineW_ = w;
    largestW_ = std::max(largestW_, w);
}
void QEL_TiledMap::setFineTileHeight(int h) {
    fineH_ = h;
    largestH_ = std::max(largestH_, h);
}

void QEL_TiledMap::resizeWidth(int fineColumns) {
    // An unchanged width must not reach resize(), which would empty the sprite arrays.
    if (fineColumns != fineCols_) resize(fineColumns, fineRows_);
}

void QEL_TiledMap::resizeHeight(int fineRows) {
    if (fineRows != fineRows_) resize(fineCols_, fineRows);
}

void QEL_TiledMap::freeLayers() {
    // clear() alone keeps the memory; shrink_to_fit() asks for it to be given back.
    for (auto* v : {&objectLayer_, &groundLayer_, &upperLayer_, &fineLayer_}) v->clear(), v->shrink_to_fit();
    standing_.clear(), flat_.clear(), assigned_.clear(), cellBytes_.clear();
    standing_.shrink_to_fit(), flat_.shrink_to_fit(), cellBytes_.shrink_to_fit();
    layersExist_ = false;
}

void QEL_TiledMap::resize(int fineCols, int fineRows) {
    if (fineCols < 0 || fineRows < 0) return;
    // Each side is tested before the product, which is formed as long. A refused size leaves the
    // old grid untouched.
    if (fineCols > MAX_FINE_SIDE || fineRows > MAX_FINE_SIDE ||
        static_cast<long>(fineCols) * fineRows > MAX_FINE_CELLS) {
        diagOut("Map grid %d x %d too large - not sized\n", fineCols, fineRows);
        return;
    }
    // A size of 0 is let through without tile sizes, since it just frees the layers; any other
    // needs them to work out the coarse grid.
    if (fineCols > 0 && fineRows > 0 && (coarseW_ <= 0 || coarseH_ <= 0 || fineW_ <= 0 || fineH_ <= 0)) {
        diagOut("Map tile sizes not set - grid not sized\n");
        return;
    }
    // regrid() needs the old row lengths to find the old tiles, so they are saved before the
    // members change.
    int oldFineCols = fineCols_, oldFineRows = fineRows_, oldCoarseCols = coarseCols_,
        oldCoarseRows = coarseRows_;
    fineCols_ = fineCols;
    fineRows_ = fineRows;
    // 20 fine columns of 32 pixels make 640 pixels, or 10 coarse columns of 64. With 21 it is
    // still 10, because the division drops a part column.
    coarseCols_ = coarseW_ > 0 ? static_cast<int>(static_cast<long>(fineCols) * fineW_ / coarseW_) : 0;
    coarseRows_ = coarseH_ > 0 ? static_cast<int>(static_cast<long>(fineRows) * fineH_ / coarseH_) : 0;
    coarseCells_ = coarseCols_ * coarseRows_;
    if (fineCols == 0 || fineRows == 0) {
        freeLayers();
        return;
    }
    // With no layers there is nothing to carry over, so the old sizes become 0 and regrid()
    // returns fill values throughout.
    if (!layersExist_) {
        oldFineCols = oldFineRows = oldCoarseCols = oldCoarseRows = 0;
        objectLayer_.clear(), groundLayer_.clear(), upperLayer_.clear(), fineLayer_.clear(),
            cellBytes_.clear();
    }
    auto coarse = [&](const std::vector<QEL_BaseShape*>& v) {
        return regrid<QEL_BaseShape*>(v, oldCoarseCols, oldCoarseRows, coarseCols_, coarseRows_, nullptr);
    };
    objectLayer_ = coarse(objectLayer_);
    groundLayer_ = coarse(groundLayer_);
    upperLayer_ = coarse(upperLayer_);
    fineLayer_ = regrid<QEL_BaseShape*>(fineLayer_, oldFineCols, oldFineRows, fineCols, fineRows, nullptr);
    cellBytes_ = regrid<uint8_t>(cellBytes_, oldFineCols, oldFineRows, fineCols, fineRows, CELL_BYTE_DEFAULT);
    size_t fineCells = static_cast<size_t>(fineCols) * static_cast<size_t>(fineRows);
    // Sprites are not carried over; the next assignSpritesToTiles() places them again. assigned_
    // must be emptied as well, because its indexes belong to the old grid.
    standing_.assign(fineCells, nullptr);
    flat_.assign(fineCells, nullptr);
    assigned_.clear();
    layersExist_ = true;
}

// Column and row count fine cells for FINE and coarse cells for GROUND and UPPER. With 10 coarse
// columns, column 3 in row 2 is index 23. Positions off the grid and other layer numbers are
// ignored.
void QEL_TiledMap::setTile(int col, int row, int layer, QEL_BaseShape* shape) {
    if (!insideFine(col, row)) return;
    if (layer == FINE) {
        setTileAt(col + row * fineCols_, layer, shape);
    } else if (layer == GROUND || layer == UPPER) {
        if (insideCoarse(col, row)) setTileAt(col + row * coarseCols_, layer, shape);
    }
}

void QEL_TiledMap::setTileAt(int index, int layer, QEL_BaseShape* shape) {
    std::vector<QEL_BaseShape*>* v = layer == GROUND  ? &groundLayer_
                                     : layer == FINE  ? &fineLayer_
                                     : layer == UPPER ? &upperLayer_
                                                      : nullptr;
    // Testing against the vector's size also covers a map without layers, where no index is
    // accepted.
    if (!v || index < 0 || static_cast<size_t>(index) >= v->size()) return;
    (*v)[static_cast<size_t>(index)] = shape;
    raiseLargest(shape);
}

void QEL_TiledMap::setObjectTile(int col, int row, QEL_BaseShape* shape) {
    if (!insideCoarse(col, row) || objectLayer_.empty()) return;
    objectLayer_[static_cast<size_t>(col + row * coarseCols_)] = shape;
    raiseLargest(shape);
}

void QEL_TiledMap::setCellByte(int col, int row, int value) {
    if (insideFine(col, row)) setCellByteAt(col + row * fineCols_, value);
}

// Only the low 8 bits are kept: 300 is stored as 44.
void QEL_TiledMap::setCellByteAt(int index, int value) {
    if (index >= 0 && static_cast<size_t>(index) < cellBytes_.size())
        cellBytes_[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
}

QEL_BaseShape* QEL_TiledMap::getTile(int col, int row, int layer) const {
    if (layer == FINE)
        return insideFine(col, row) && layersExist_ ? fineLayer_[col + row * fineCols_] : nullptr;
    if (!insideCoarse(col, row) || !layersExist_) return nullptr;
    if (layer == GROUND) return groundLayer_[col + row * coarseCols_];
    if (layer == UPPER) return upperLayer_[col + row * coarseCols_];
    return nullptr;
}

QEL_BaseShape* QEL_TiledMap::getObjectTile(int col, int row) const {
    return insideCoarse(col, row) && layersExist_ ? objectLayer_[col + row * coarseCols_] : nullptr;
}

int QEL_TiledMap::getCellByte(int col, int row) const {
    // A 0 can thus be a stored value or mean that there is no such cell.
    return insideFine(col, row) && layersExist_ ? cellBytes_[col + row * fineCols_] : 0;
}

// ---- Labels and icons ----

const MapLabel* QEL_TiledMap::findLabel(int col, int row) const {
    for (PtrListItem* n = labels_.first(); n; n = n->next()) {
        auto* l = static_cast<MapLabel*>(n->getPointer());
        if (l->col == col && l->row == row) return l;
    }
    return nullptr;
}

void QEL_TiledMap::removeLabel(int col, int row) {
    // Repeats until the cell has no label left. The label leaves the list before it is deleted, so
    // the list never holds a dead pointer.
    while (const MapLabel* l = findLabel(col, row)) {
        labels_.remove(l);
        delete l;
    }
}

void QEL_TiledMap::setLabel(int col, int row, const QEL_String& text, QEL_Font* font,
                            const QEL_Color& color) {
    // Keeps it to one label per cell.
    removeLabel(col, row);
    auto* l = new MapLabel;
    l->col = col, l->row = row, l->font = font, l->text = text;
    l->color.setValue(color.getValue());
    if (GraphicsSystem* gs = currentGraphicsSystem()) {
        // The font must be selected before the text is measured below.
        if (font) font->select();
        // Centres the text on a coarse tile: 64 wide with a text of 40 gives 12. A wider text gets
        // a negative offset and sticks out on both sides.
        l->offsetX = (coarseW_ - gs->textWidth(text)) / 2;
        l->offsetY = (coarseH_ - gs->textHeight(text)) / 2;
    }
    labels_.addHead(l);
}

void QEL_TiledMap::setCornerIcon(int visible, QEL_BaseShape* shape) {
    cornerIconVisible_ = visible;
    cornerIcon_ = shape;
}

void QEL_TiledMap::setIconA(int x, int y, int visible, QEL_BaseShape* shape) {
    iconAX_ = x, iconAY_ = y, iconAVisible_ = visible, iconA_ = shape;
}

void QEL_TiledMap::setIconB(int x, int y, int visible, QEL_BaseShape* shape) {
    iconBX_ = x, iconBY_ = y, iconBVisible_ = visible, iconB_ = shape;
}

// ---- Sprites ----

void QEL_TiledMap::addSprite(QEL_BaseSprite* sprite) {
    if (!sprite) return;
    sprite->check();
    sprites_.addHead(sprite);
    // Observers are told once the list has changed, so they find the new sprite in it.
    notify();
}

void QEL_TiledMap::removeSprite(QEL_BaseSprite* sprite) {
    if (!sprite) return;
    sprite->check();
    sprites_.remove(sprite);
    // The tile arrays must not keep a sprite that is going.
    for (int cell : assigned_) {
        // One cell can have a standing and a flat sprite, so both arrays are looked at. Cells
        // outside assigned_ hold no sprite and need no search.
        if (standing_[static_cast<size_t>(cell)] == sprite) standing_[static_cast<size_t>(cell)] = nullptr;
        if (flat_[static_cast<size_t>(cell)] == sprite) flat_[static_cast<size_t>(cell)] = nullptr;
    }
    notify();
}

// New sprites go to the head of the list, so if an id occurs twice the sprite added last is found.
QEL_BaseSprite* QEL_TiledMap::findSprite(int id) const {
    for (PtrListItem* n = sprites_.first(); n; n = n->next()) {
        auto* s = static_cast<QEL_BaseSprite*>(n->getPointer());
        if (s->getSpriteId() == id) return s;
    }
    return nullptr;
}

QEL_BaseSprite* QEL_TiledMap::firstSprite(PtrListItem*& iterator) const {
    iterator = sprites_.first();
    return iterator ? static_cast<QEL_BaseSprite*>(iterator->getPointer()) : nullptr;
}

// Steps on from the current item, which must therefore still be in the list: a caller that removes
// a sprite has to move on first.
QEL_BaseSprite* QEL_TiledMap::nextSprite(PtrListItem*& iterator) const {
    if (iterator) iterator = iterator->next();
    return iterator ? static_cast<QEL_BaseSprite*>(iterator->getPointer()) : nullptr;
}

// Among sprites whose bounds hold the point, one with a solid pixel there beats one that is
// transparent there; within each group the largest bottom wins. If A has bottom 200 but is
// transparent at the point and B has bottom 180 and is solid, B is returned. On equal bottoms the
// first in the list stays.
QEL_BaseSprite* QEL_TiledMap::spriteAt(int x, int y) const {
    QEL_BaseSprite *opaque = nullptr, *any = nullptr;
    int opaqueBottom = 0, anyBottom = 0;
    for (PtrListItem* n = sprites_.first(); n; n = n->next()) {
        auto* s = static_cast<QEL_BaseSprite*>(n->getPointer());
        int left = 0, top = 0, right = 0, bottom = 0;
        s->getBounds(left, top, right, bottom);
        // The bounds are inclusive: a point on the right or bottom edge still hits.
        if (x < left || x > right || y < top || y > bottom) continue;
        if (!any || bottom > anyBottom) any = s, anyBottom = bottom;
        QEL_BaseShape* shape = s->getShape();
        if (shape && !shape->isTransparentAt(x - left, y - top) && (!opaque || bottom > opaqueBottom))
            opaque = s, opaqueBottom = bottom;
    }
    return opaque ? opaque : any;
}

QEL_BaseSprite* QEL_TiledMap::spriteOnTile(int col, int row) const {
    return insideFine(col, row) && layersExist_ ? standing_[col + row * fineCols_] : nullptr;
}

QEL_BaseSprite* QEL_TiledMap::flatSpriteOnTile(int col, int row) const {
    return insideFine(col, row) && layersExist_ ? flat_[col + row * fineCols_] : nullptr;
}

// Counts moving sprites alone, and their position must match to the pixel, not just by cell. The
// asking sprite never blocks itself.
int QEL_TiledMap::isOccupied(QEL_BaseSprite* sprite, int x, int y) const {
    for (PtrListItem* n = sprites_.first(); n; n = n->next()) {
        auto* s = static_cast<QEL_BaseSprite*>(n->getPointer());
        if (s != sprite && s->isMoving() && s->getX() == x && s->getY() == y) return 1;
    }
    return 0;
}

// Reads the head of the list afresh each time, so it relies on every deleted sprite leaving the
// list; that is also what ends the loop.
void QEL_TiledMap::deleteAllSprites() {
    while (PtrListItem* n = sprites_.first()) delete static_cast<QEL_BaseSprite*>(n->getPointer());
    sprites_.clear();
}

void QEL_TiledMap::dumpSprites() const {
    diagOut("SPRITES ON MAP:\n");
    if (sprites_.isEmpty()) diagOut("\tNONE\n");
    for (PtrListItem* n = sprites_.first(); n; n = n->next())
        diagOut("\tid = %d\n", static_cast<QEL_BaseSprite*>(n->getPointer())->getSpriteId());
}

void QEL_TiledMap::assignSpritesToTiles() {
    // Resets just the cells filled last time, so the work depends on the number of sprites and not
    // on the size of the grid.
    for (int cell : assigned_) {
        standing_[static_cast<size_t>(cell)] = nullptr;
        flat_[static_cast<size_t>(cell)] = nullptr;
    }
    assigned_.clear();
    if (!layersExist_) return;
    for (PtrListItem* n = sprites_.first(); n; n = n->next()) {
        auto* s = static_cast<QEL_BaseSprite*>(n->getPointer());
        int col = 0, row = 0;
        // Tests a point half a fine tile to the right of and above the sprite's position: 64, 64
        // with tiles of 32 by 32 becomes 80, 48. A sprite placed on a tile's left and bottom edges
        // thus counts for that tile and not for a neighbour.
        screenToTileFine(s->getX() + fineW_ / 2, s->getY() - fineH_ / 2, col, row);
        if (!insideFine(col, row)) continue;
        int cell = col + row * fineCols_;
        s->setAttached(nullptr);
        // Flat sprites have their own array, so one can share a cell with a standing sprite.
        if (s->getKind() == QEL_BaseSprite::KIND_FLAT) {
            flat_[static_cast<size_t>(cell)] = s;
        } else if (!standing_[static_cast<size_t>(cell)]) {
            standing_[static_cast<size_t>(cell)] = s;
        } else {
            continue;
        }
        // A cell used by both kinds is listed twice, which does no harm, as clearing it again
        // changes nothing.
        assigned_.push_back(cell);
    }
}
