// The client's drawable world: shape layers on two tile grids of different resolution, the
// sprites standing on it, tile labels and three overlay icons. Observers (the map view) hear of
// every change through the subject notification.
//
// The coarse grid (ground, object and upper layers, labels; 96 × 48 in the client) and the fine
// grid (fine layer, sprite tiles, cell bytes; 48 × 24) cover the same area: the coarse counts
// are the fine counts scaled by the tile sizes. Layers hold shapes they do not own (they belong
// to the shape tables) and sprites they only list.
//
// Sizing is checked: tile sizes must be above 0 first ("Map tile sizes not set - grid not
// sized\n"), and a fine grid beyond 4096 columns or rows or 2^24 cells is refused with "Map
// grid %d x %d too large - not sized\n". User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qel/foundation/List.h"
#include "qel/foundation/QEL_String.h"
#include "qel/foundation/Subject.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/QEL_Rect.h"

class QEL_BaseShape;
class QEL_BaseSprite;
class QEL_Font;
class QEL_MapView;
class QEL_Widget;

struct MapLabel {
    int col = 0, row = 0;
    QEL_Font* font = nullptr;  // not owned
    MGL_Color color;
    int offsetX = 0, offsetY = 0;
    QEL_String text;
};

class QEL_TiledMap : public QEL_Subject {
public:
    static constexpr int MAX_FINE_SIDE = 4096;
    static constexpr long MAX_FINE_CELLS = 1L << 24;
    static constexpr uint8_t CELL_BYTE_DEFAULT = 120;
    enum Layer { GROUND = 0, FINE = 1, UPPER = 2 };

    QEL_TiledMap();
    ~QEL_TiledMap() override;

    virtual void drawHighlight() {}
    virtual void getNeighbours8(int col, int row, int* cols, int* rows, int fine) {
        (void)col, (void)row, (void)cols, (void)rows, (void)fine;
    }
    virtual void getNeighbours4(int col, int row, int* cols, int* rows, int fine) {
        (void)col, (void)row, (void)cols, (void)rows, (void)fine;
    }
    virtual int pixelWidthFine() = 0;
    virtual int pixelHeightFine() = 0;
    virtual int pixelWidthCoarse() = 0;
    virtual int pixelHeightCoarse() = 0;
    virtual void computeVisibleRange(QEL_MapView* view) = 0;
    virtual void screenToTileCoarse(int x, int y, int& col, int& row) = 0;
    virtual void screenToTileFine(int x, int y, int& col, int& row) = 0;
    virtual void draw(QEL_MapView* view, int scrollX, int scrollY, QEL_Widget* area, int zoomX,
                      int zoomY) = 0;
    virtual void drawTileOutline(int x, int y, int w, int h) = 0;
    virtual void tileToScreenFine(int col, int row, int& x, int& y) = 0;
    virtual int isNeighbour(int c1, int r1, int c2, int r2) {
        (void)c1, (void)r1, (void)c2, (void)r2;
        return 0;
    }

    // --- Building ---
    void setCoarseTileWidth(int w);
    void setCoarseTileHeight(int h);
    void setFineTileWidth(int w);
    void setFineTileHeight(int h);
    void resizeWidth(int fineColumns);
    void resizeHeight(int fineRows);
    void setTile(int col, int row, int layer, QEL_BaseShape* shape);
    void setTileAt(int index, int layer, QEL_BaseShape* shape);
    void setObjectTile(int col, int row, QEL_BaseShape* shape);
    void setCellByte(int col, int row, int value);
    void setCellByteAt(int index, int value);
    void setLabel(int col, int row, const QEL_String& text, QEL_Font* font, const QEL_Color& color);
    void removeLabel(int col, int row);
    void setCornerIcon(int visible, QEL_BaseShape* shape);
    void setIconA(int x, int y, int visible, QEL_BaseShape* shape);
    void setIconB(int x, int y, int visible, QEL_BaseShape* shape);

    // --- Lookups (null / 0 outside) ---
    QEL_BaseShape* getTile(int col, int row, int layer) const;
    QEL_BaseShape* getObjectTile(int col, int row) const;
    int getCellByte(int col, int row) const;
    int getCoarseColumns() const { return coarseCols_; }
    int getCoarseRows() const { return coarseRows_; }
    int getFineColumns() const { return fineCols_; }
    int getFineRows() const { return fineRows_; }
    int getCoarseTileWidth() const { return coarseW_; }
    int getCoarseTileHeight() const { return coarseH_; }
    int getTileWidth() const { return fineW_; }
    int getTileHeight() const { return fineH_; }
    int getLargestShapeWidth() const { return largestW_; }
    int getLargestShapeHeight() const { return largestH_; }
    const MapLabel* findLabel(int col, int row) const;
    int getLabelCount() const { return labels_.getCount(); }

    // --- Sprites ---
    void addSprite(QEL_BaseSprite* sprite);
    void removeSprite(QEL_BaseSprite* sprite);
    // A sprite on the map moved or changed its shape.
    void spriteChanged() { notify(); }
    QEL_BaseSprite* findSprite(int id) const;
    QEL_BaseSprite* firstSprite(PtrListItem*& iterator) const;
    QEL_BaseSprite* nextSprite(PtrListItem*& iterator) const;
    QEL_BaseSprite* spriteAt(int x, int y) const;
    QEL_BaseSprite* spriteOnTile(int col, int row) const;
    QEL_BaseSprite* flatSpriteOnTile(int col, int row) const;
    int isOccupied(QEL_BaseSprite* sprite, int x, int y) const;
    void deleteAllSprites();
    void dumpSprites() const;
    int getSpriteCount() const { return sprites_.getCount(); }

    // Set directly by the owner.
    int labelsEnabled = 0;
    int showGrid = 0;
    int ownerValue = 80;
    MGL_Color ownerColor;
    MGL_Color gridColor;
    int highlightCol = -1, highlightRow = -1;

protected:
    QEL_TiledMap(const QEL_TiledMap& other);

    bool insideFine(int col, int row) const {
        return col >= 0 && row >= 0 && col < fineCols_ && row < fineRows_;
    }
    bool insideCoarse(int col, int row) const {
        return col >= 0 && row >= 0 && col < coarseCols_ && row < coarseRows_;
    }
    void raiseLargest(QEL_BaseShape* shape);
    void resize(int fineCols, int fineRows);
    void freeLayers();
    // The sprites' fine tiles for a draw pass.
    void assignSpritesToTiles();

    int cornerIconVisible_ = 0, iconBVisible_ = 0, iconAVisible_ = 0;
    int iconAX_ = 60, iconAY_ = 10, iconBX_ = 0, iconBY_ = 0;
    int coarseCols_ = 0, coarseRows_ = 0, fineCols_ = 0, fineRows_ = 0;
    int coarseW_ = 0, coarseH_ = 0, fineW_ = 0, fineH_ = 0;
    int coarseCells_ = 0;
    std::vector<QEL_BaseShape*> objectLayer_, groundLayer_, upperLayer_, fineLayer_;
    std::vector<QEL_BaseSprite*> standing_, flat_;
    // The fine tiles the last assignment filled, so the next one clears only those.
    std::vector<int> assigned_;
    int largestH_ = 0, largestW_ = 0;
    PtrList sprites_;
    PtrList labels_;  // owned MapLabel
    QEL_BaseShape* cornerIcon_ = nullptr;
    QEL_BaseShape* iconA_ = nullptr;
    QEL_BaseShape* iconB_ = nullptr;
    std::vector<uint8_t> cellBytes_;
    int highlightX_ = -9999, highlightY_ = 0;
    bool layersExist_ = false;
};
