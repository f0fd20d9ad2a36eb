// The tiled map in an isometric projection: rows are staggered half-height bands (tile (c, r)
// has its centre at x = c × W + (W / 2 for odd r), y = r × H / 2), drawn back to front in three
// passes (ground, objects, upper layer) in which objects and sprites occlude each other by the
// objects' map data.
#pragma once

#include "qel/graphics/map/QEL_TiledMap.h"

class QEL_AnimatedShape;

class QEL_IsoMap : public QEL_TiledMap {
public:
    QEL_IsoMap() = default;
    // Shares the other map's shapes; sprites and labels are not copied.
    QEL_IsoMap(const QEL_IsoMap& other) : QEL_TiledMap(other) {}
    ~QEL_IsoMap() override { announceGone(); }

    void drawHighlight() override;
    void getNeighbours8(int col, int row, int* cols, int* rows, int fine) override;
    void getNeighbours4(int col, int row, int* cols, int* rows, int fine) override;
    int pixelWidthFine() override { return (fineCols_ - 1) * fineW_; }
    int pixelHeightFine() override { return (fineRows_ - 1) * fineH_ / 2; }
    int pixelWidthCoarse() override { return (coarseCols_ - 1) * coarseW_; }
    int pixelHeightCoarse() override { return (coarseRows_ - 1) * coarseH_ / 2; }
    void computeVisibleRange(QEL_MapView* view) override;
    void screenToTileCoarse(int x, int y, int& col, int& row) override;
    void screenToTileFine(int x, int y, int& col, int& row) override;
    void draw(QEL_MapView* view, int scrollX, int scrollY, QEL_Widget* area, int zoomX, int zoomY) override;
    void drawTileOutline(int x, int y, int w, int h) override;
    void tileToScreenFine(int col, int row, int& x, int& y) override;
    int isNeighbour(int c1, int r1, int c2, int r2) override;

    void tileToScreenCoarse(int col, int row, int& x, int& y) const;

    // The visible ranges for a view of areaW × areaH screen pixels at a scroll and zoom.
    void visibleRange(int scrollX, int scrollY, int areaW, int areaH, int zoomX, int zoomY, QEL_Rect& fine,
                      QEL_Rect& coarse) const;

    // What one draw needs of its view.
    struct Scene {
        int originX = 0, originY = 0;  // the area's top-left on the surface
        int scrollX = 0, scrollY = 0;
        int zoomX = 100, zoomY = 100;
        QEL_Rect fine, coarse;
        QEL_MapView* view = nullptr;  // told of every animated shape drawn; may be null
    };
    void drawScene(const Scene& scene);

private:
    void groundPass(const Scene& s);
    void layerPass(const Scene& s, bool upper);
    void drawLabels(const Scene& s);
    void drawShape(const Scene& s, QEL_BaseShape* shape, int x, int y, bool opaque);
};

// The occlusion values of a map object: those of the map shape it is, or of the first frame of
// the animation it is; false when it has none.
bool mapDataOf(QEL_BaseShape* shape, const int*& values);
