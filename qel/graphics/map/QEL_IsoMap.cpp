/*
 * Converts between map pixels and staggered tiles, finds neighbours and visible tiles, and draws
 * the map. draw gathers a Scene, taking the tile ranges from the view or, without one, from
 * visibleRange. drawScene then paints the ground, the object and upper layers with their sprites,
 * the labels, the icons and the highlight, each over what came before. The ground pass also
 * records where the highlighted tile lies, so it has to run before drawHighlight.
 */
#include "qel/graphics/map/QEL_IsoMap.h"

#include <algorithm>
#include <cstdint>

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/QEL_HollowShape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/map/QEL_BaseSprite.h"
#include "qel/graphics/map/QEL_MapView.h"

namespace {
// Map pixel to tile for staggered rows of w × h tiles.
void pixelToTile(int x, int y, int w, int h, int& col, int& row) {
    // Starts from the odd-row diamond that fills the w × h cell holding the pixel, then moves to
    // an even-row neighbour if the pixel lies in one of the cell's four corners. With 40 × 20
    // tiles, (5, 3) starts at column 0, row 1; dx is 5 and dy is -7, and 20 × 5 = 100 is below 40
    // × 7 = 280, so the result is column 0, row 0.
    if (w <= 0 || h <= 0) {
        col = row = 0;
        return;
    }
    int band = y / h;
    row = 2 * band + 1;
    col = x / w;
    int dy = y - h / 2 - band * h;
    int dx = x - col * w;
    // The products compare the pixel with the diamond's slanted edge without dividing. A pixel
    // exactly on the edge stays with the odd-row tile. The right-hand corners also add a column,
    // because the even-row tile centred there has the next column number.
    if (dy < 0) {
        if (dx < w / 2 && h * dx < -(w * dy)) {
            row -= 1;
        } else if (dx >= w / 2 && h * (w - dx) < -(w * dy)) {
            col += 1;
            row -= 1;
        }
    } else {
        if (dx < w / 2 && h * dx < w * dy) {
            row += 1;
        } else if (dx >= w / 2 && h * (w - dx) < w * dy) {
            col += 1;
            row += 1;
        }
    }
}

int oddShift(int row, int w) {
    return (row & 1) ? w / 2 : 0;
}

void diamond(GraphicsSystem& gs, int x, int y, int w, int h) {
    int hw = w >> 1, hh = h >> 1;
    // The far corners are at w - 1 and h - 1, which keeps the outline inside the tile's w × h box.
    gs.drawLine(x + hw, y, x + w - 1, y + hh);
    gs.drawLine(x + w - 1, y + hh, x + hw, y + h - 1);
    gs.drawLine(x + hw, y + h - 1, x, y + hh);
    gs.drawLine(x, y + hh, x + hw, y);
}
}  // namespace

bool mapDataOf(QEL_BaseShape* shape, const int*& values) {
    // The animation is unwrapped before the hollow shape, since a frame may itself be hollow. A
    // null shape, or one that ends in no map shape, returns false and leaves values untouched.
    if (auto* anim = dynamic_cast<QEL_AnimatedShape*>(shape)) shape = anim->getFrame(0);
    if (auto* hollow = dynamic_cast<QEL_HollowShape*>(shape)) shape = hollow->resolve();
    auto* map = dynamic_cast<QEL_MapShape*>(shape);
    if (!map) return false;
    values = map->mapValue;
    return true;
}

void QEL_IsoMap::screenToTileFine(int x, int y, int& col, int& row) {
    pixelToTile(x, y, fineW_, fineH_, col, row);
}

void QEL_IsoMap::screenToTileCoarse(int x, int y, int& col, int& row) {
    pixelToTile(x, y, coarseW_, coarseH_, col, row);
}

namespace {

// Tiles a message names may lie far outside any map: the pixel is computed in 64 bits and held
// to int's range.
int heldToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Gives the left edge and the bottom of the tile's box, where a sprite stands. With 40 × 20 tiles,
// (2, 3) has its centre at (100, 30) and gives (80, 40).
void QEL_IsoMap::tileToScreenFine(int col, int row, int& x, int& y) {
    x = heldToInt(int64_t{col} * fineW_ + oddShift(row, fineW_) - fineW_ / 2);
    y = heldToInt((int64_t{row} + 1) * fineH_ / 2);
}

// Unlike the fine version this gives the top-left of the box: with 40 × 20 tiles, (2, 3) gives
// (80, 20).
void QEL_IsoMap::tileToScreenCoarse(int col, int row, int& x, int& y) const {
    x = heldToInt(int64_t{col} * coarseW_ + oddShift(row, coarseW_) - coarseW_ / 2);
    y = heldToInt(int64_t{row} * coarseH_ / 2 - coarseH_ / 2);
}

// Fills the eight slots clockwise from the tile straight above, which is two rows up. A neighbour
// outside the map keeps its slot with -1 in both arrays, so an index always means the same
// direction.
void QEL_IsoMap::getNeighbours8(int col, int row, int* cols, int* rows, int fine) {
    // Odd rows lie half a tile to the right, so the columns touching them in the next rows depend
    // on parity: the upper right of (3, 5) is (4, 4), but that of (3, 4) is (3, 3).
    int p = row & 1;
    const int offsets[8][2] = {{0, -2}, {p, -1}, {1, 0}, {p, 1}, {0, 2}, {p - 1, 1}, {-1, 0}, {p - 1, -1}};
    for (int i = 0; i < 8; ++i) {
        int c = col + offsets[i][0], r = row + offsets[i][1];
        bool inside = fine ? insideFine(c, r) : insideCoarse(c, r);
        cols[i] = inside ? c : -1;
        rows[i] = inside ? r : -1;
    }
}

// Only the tiles that share an edge, clockwise from the upper right; the order and the -1 marks
// work as in getNeighbours8.
void QEL_IsoMap::getNeighbours4(int col, int row, int* cols, int* rows, int fine) {
    int p = row & 1;
    const int offsets[4][2] = {{p, -1}, {p, 1}, {p - 1, 1}, {p - 1, -1}};
    for (int i = 0; i < 4; ++i) {
        int c = col + offsets[i][0], r = row + offsets[i][1];
        bool inside = fine ? insideFine(c, r) : insideCoarse(c, r);
        cols[i] = inside ? c : -1;
        rows[i] = inside ? r : -1;
    }
}

// Accepts the same eight positions as getNeighbours8, but does not test whether either tile is
// inside the map. A tile is not its own neighbour.
int QEL_IsoMap::isNeighbour(int c1, int r1, int c2, int r2) {
    int p = r1 & 1;
    if (r1 == r2) return c2 == c1 + 1 || c2 == c1 - 1;
    if (r2 == r1 + 2 || r2 == r1 - 2) return c2 == c1;
    if (r2 == r1 + 1 || r2 == r1 - 1) return c2 == c1 + p - 1 || c2 == c1 + p;
    return 0;
}

void QEL_IsoMap::visibleRange(int scrollX, int scrollY, int areaW, int areaH, int zoomX, int zoomY,
                              QEL_Rect& fine, QEL_Rect& coarse) const {
    if (zoomX <= 0) zoomX = 100;
    if (zoomY <= 0) zoomY = 100;
    // The area in map pixels: 400 screen pixels at zoom 200 show 200 of them.
    long aw = static_cast<long>(areaW) * 100 / zoomX, ah = static_cast<long>(areaH) * 100 / zoomY;
    fine = QEL_Rect{0, -1, 0, -1};
    coarse = QEL_Rect{0, -1, 0, -1};
    if (fineW_ > 0 && fineH_ > 0) {
        // Starts further left by the largest shape width, so a wide shape that begins before the
        // area is still drawn.
        fine.left = std::max(scrollX - largestW_, 0) / fineW_;
        // The half tile allows for even rows, which start half a tile to the left. With width 40,
        // scroll 100 and 200 visible pixels this is 319 / 40 = 7: column 8 starts at 300 in even
        // rows, just past the area.
        fine.right =
            static_cast<int>(std::min<long>((fineW_ / 2 + scrollX + aw - 1) / fineW_, fineCols_ - 1));
        fine.top = 2 * scrollY / fineH_;
        // Shapes rise from the bottom of their tile, so rows below the area are included as far as
        // the tallest shape can reach up into it.
        fine.bottom = static_cast<int>(
            std::min<long>(2 * (fineH_ / 2 + largestH_ + ah + scrollY - 1) / fineH_, fineRows_ - 1));
    }
    if (coarseW_ > 0 && coarseH_ > 0) {
        coarse.left = std::max(scrollX - largestW_, 0) / coarseW_;
        coarse.right =
            static_cast<int>(std::min<long>((coarseW_ / 2 + scrollX + aw - 1) / coarseW_, coarseCols_ - 1));
        coarse.top = 2 * scrollY / coarseH_;
        coarse.bottom = static_cast<int>(
            std::min<long>(2 * (coarseH_ / 2 + ah + scrollY - 1) / coarseH_, coarseRows_ - 1));
    }
}

void QEL_IsoMap::computeVisibleRange(QEL_MapView* view) {
    if (!view) return;
    QEL_Widget* area = view->getDrawingAreaWidget();
    QEL_Rect fine, coarse;
    visibleRange(view->getScrollX(), view->getScrollY(), area ? area->getWidth() : 0,
                 area ? area->getHeight() : 0, view->getZoomX(), view->getZoomY(), fine, coarse);
    view->setVisibleRanges(fine, coarse);
}

void QEL_IsoMap::draw(QEL_MapView* view, int scrollX, int scrollY, QEL_Widget* area, int zoomX, int zoomY) {
    Scene s;
    if (area) area->getPosition(s.originX, s.originY);
    s.scrollX = scrollX, s.scrollY = scrollY, s.zoomX = zoomX, s.zoomY = zoomY, s.view = view;
    if (view) {
        // These ranges come from the view and not from the scroll and zoom passed in, so the
        // view's ranges must match them; computeVisibleRange is what stores them there.
        s.fine = view->getFineRange();
        s.coarse = view->getCoarseRange();
    } else {
        visibleRange(scrollX, scrollY, area ? area->getWidth() : 0, area ? area->getHeight() : 0, zoomX,
                     zoomY, s.fine, s.coarse);
    }
    drawScene(s);
}

void QEL_IsoMap::drawShape(const Scene& s, QEL_BaseShape* shape, int x, int y, bool opaque) {
    if (s.view)
        if (auto* anim = dynamic_cast<QEL_AnimatedShape*>(shape)) s.view->animationDrawn(anim);
    if (opaque)
        shape->drawOpaque(x, y);
    else
        shape->draw(x, y);
}

// The order is the stacking order. Labels appear only at zoom 100 on both axes, and the icons use
// surface positions, so they do not scroll with the map.
void QEL_IsoMap::drawScene(const Scene& s) {
    if (!layersExist_) return;
    groundPass(s);
    layerPass(s, false);
    layerPass(s, true);
    if (labelsEnabled && s.zoomX == 100 && s.zoomY == 100) drawLabels(s);
    if (cornerIconVisible_ && cornerIcon_) drawShape(s, cornerIcon_, 10, 10, false);
    if (iconAVisible_ && iconA_) drawShape(s, iconA_, iconAX_, iconAY_, false);
    if (iconBVisible_ && iconB_) drawShape(s, iconB_, iconBX_, iconBY_, false);
    if (highlightCol >= 0 || highlightRow >= 0) drawHighlight();
}

void QEL_IsoMap::groundPass(const Scene& s) {
    // Marks the highlight as not seen; it stays so when the highlighted tile is outside the drawn
    // range, and drawHighlight then draws nothing.
    highlightX_ = -9999;
    GraphicsSystem* gs = currentGraphicsSystem();
    int top = std::max(s.coarse.top, 0), left = std::max(s.coarse.left, 0);
    for (int row = top; row <= s.coarse.bottom; ++row) {
        int bottom = s.originY + (row + 1) * coarseH_ / 2 - s.scrollY;
        int shift = (row & 1) ? 0 : coarseW_ / 2;
        // Only the low ends of the range are clamped here. The high ends index the layer directly,
        // so they must already lie inside the map, as visibleRange makes them.
        QEL_BaseShape* const* line = &groundLayer_[static_cast<size_t>(row) * coarseCols_];
        for (int col = left; col <= s.coarse.right; ++col) {
            int x = s.originX + col * coarseW_ - shift - s.scrollX;
            // Shapes are placed by their bottom edge so that tall ones rise over the rows behind:
            // with coarse height 40 and no scroll, row 3 has its bottom at 80 and a shape 60 high
            // is drawn at 20.
            if (QEL_BaseShape* shape = line[col]) drawShape(s, shape, x, bottom - shape->getHeight(), true);
            if (col == highlightCol && row == highlightRow) highlightX_ = x, highlightY_ = bottom - coarseH_;
            if (showGrid && gs) drawTileOutline(x, bottom - coarseH_, coarseW_, coarseH_);
        }
    }
}

// Walks the fine tiles back to front and draws each coarse object when it reaches the fine tile at
// its centre. The object goes either before or after what stands on that tile, which is how the
// two hide each other. Fine shapes and sprites are drawn in both passes.
void QEL_IsoMap::layerPass(const Scene& s, bool upper) {
    // Must come before the walk, which looks sprites up by tile in standing_ and flat_.
    assignSpritesToTiles();
    const std::vector<QEL_BaseShape*>& layer = upper ? upperLayer_ : objectLayer_;
    const int dx = s.originX - s.scrollX, dy = s.originY - s.scrollY;
    const int objectShift = upper ? 0 : 2, deferredShift = upper ? 0 : 5, lift = upper ? 0 : 10;
    // One column past the range, because an object is drawn from half a fine tile left of its
    // anchor and may still reach into the area.
    const int lastCol = std::min(s.fine.right + 1, fineCols_ - 1);
    for (int r = std::max(s.fine.top, 0); r <= s.fine.bottom; ++r) {
        const int y = dy + r * fineH_ / 2;
        // Each coarse tile is anchored at one fine tile. Even coarse rows use even columns on rows
        // 0, 4, 8, odd ones use odd columns on rows 2, 6, 10: fine (4, 8) anchors coarse (2, 4),
        // and fine (5, 6) anchors coarse (2, 3).
        const bool anchorRowEven = r % 4 == 0, anchorRowOdd = (r - 2) % 4 == 0;
        const size_t rowBase = static_cast<size_t>(r) * fineCols_;
        for (int c = std::max(s.fine.left, 0); c <= lastCol; ++c) {
            const int tileLeft = dx + c * fineW_ + oddShift(r, fineW_) - fineW_ / 2;
            QEL_BaseShape* fine = fineLayer_[rowBase + c];
            QEL_BaseSprite* standing = standing_[rowBase + c];
            QEL_BaseSprite* flat = flat_[rowBase + c];
            QEL_BaseShape* deferred = nullptr;
            bool anchor = (c % 2 == 0) ? anchorRowEven : anchorRowOdd;
            QEL_BaseShape* object =
                anchor && insideCoarse(c / 2, r / 2)
                    ? layer[static_cast<size_t>(c / 2) + static_cast<size_t>(r / 2) * coarseCols_]
                    : nullptr;
            if (object) {
                const int* m = nullptr;
                bool data = mapDataOf(object, m);
                // True when the object goes under the tile's own shape and sprites: either there
                // are none, or the map data allows it. Otherwise an object with map data waits
                // until they are drawn and covers them; one without map data is not drawn on such
                // a tile.
                bool now = (!fine && !standing) || (data && (m[4] == 0 || m[0] != 0) && m[5] == 0 &&
                                                    m[11] == 0 && (m[10] == 0 || m[0] != 0));
                if (now) {
                    drawShape(s, object, tileLeft - fineW_ / 2 + objectShift,
                              y - object->getHeight() - lift + coarseH_ / 2, false);
                    // The object may just have painted over sprites on the row behind, which were
                    // drawn earlier. Depending on its map data, those on the upper left (c - 1)
                    // and upper right (c) tiles are drawn again on top. The tests on r and c keep
                    // the lookups inside the arrays.
                    if (data && (m[0] != 0 || m[6] != 0)) {
                        if (m[8] == 0 && m[3] == 0 && m[4] == 0 && r > 0 && c > 0)
                            if (QEL_BaseSprite* behind = standing_[rowBase - fineCols_ + c - 1])
                                behind->draw(dx, dy);
                        if (m[2] == 0 && m[9] == 0 && m[10] == 0 && r > 0)
                            if (QEL_BaseSprite* behind = standing_[rowBase - fineCols_ + c])
                                behind->draw(dx, dy);
                    }
                } else if (data) {
                    deferred = object;
                }
            }
            // Within a tile the order is fine shape, standing sprite, flat sprite, then any
            // deferred object over them all.
            if (fine) drawShape(s, fine, tileLeft, y - fine->getHeight() + fineH_ / 2, false);
            if (standing) standing->draw(dx, dy);
            if (flat) flat->draw(dx, dy);
            if (deferred)
                drawShape(s, deferred, tileLeft - fineW_ / 2 + deferredShift,
                          y - deferred->getHeight() - lift + coarseH_ / 2, false);
        }
    }
}

void QEL_IsoMap::drawLabels(const Scene& s) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    for (PtrListItem* n = labels_.first(); n; n = n->next()) {
        auto* l = static_cast<MapLabel*>(n->getPointer());
        // The range test uses the label's tile alone, so a label whose offset would bring it into
        // view is still skipped when its tile is out of range.
        if (!l->font || l->col < s.coarse.left || l->col > s.coarse.right || l->row < s.coarse.top ||
            l->row > s.coarse.bottom)
            continue;
        int x = 0, y = 0;
        tileToScreenCoarse(l->col, l->row, x, y);
        l->font->select();
        gs->setColor(l->color);
        // Offsets count from the top-left of the tile's box, as tileToScreenCoarse gives it.
        gs->drawText(s.originX + x + l->offsetX - s.scrollX, s.originY + y + l->offsetY - s.scrollY, l->text);
    }
}

void QEL_IsoMap::drawTileOutline(int x, int y, int w, int h) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    gs->setColor(gridColor);
    diamond(*gs, x, y, w, h);
}

void QEL_IsoMap::drawHighlight() {
    // The cast is unchecked, so the current graphics system must be an MGL_GraphicsSystem whenever
    // a highlight is set.
    auto* gs = static_cast<MGL_GraphicsSystem*>(currentGraphicsSystem());
    if (!gs || highlightX_ == -9999) return;
    if (const MGL_Color* red = gs->getDefaultColor(MGL_GraphicsSystem::RED)) gs->setColor(*red);
    // Uses the surface position saved by the last groundPass, so it is right only for the scroll
    // and origin of that pass.
    diamond(*gs, highlightX_, highlightY_, coarseW_, coarseH_);
}
