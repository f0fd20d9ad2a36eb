// A map object's picture: a wrapped shape plus the map data the iso map and the client read
// (type, kind and twelve occlusion values). Record (4-byte little-endian ints): version 10,
// mapType, the twelve values, mapKind, then the wrapped shape's record. A first int below 10 is
// an older record without version and kind: it is the type itself.
#pragma once

#include "qel/graphics/QEL_Shape.h"

class QEL_MapShape : public QEL_Shape {
public:
    static constexpr int RECORD_VERSION = 10;
    static constexpr int VALUES = 12;

    // Wraps and owns the shape (a reader may pass null: the record then fills a new picture).
    explicit QEL_MapShape(QEL_Shape* shape);
    // Shares other's wrapped shape without owning it.
    QEL_MapShape(const QEL_MapShape& other);
    QEL_MapShape& operator=(const QEL_MapShape&) = delete;
    ~QEL_MapShape() override;

    void copyMapData(const QEL_MapShape& other);
    QEL_Shape* getShape() const { return shape_; }

    int getWidth() override { return shape_ ? shape_->getWidth() : 0; }
    int getHeight() override { return shape_ ? shape_->getHeight() : 0; }
    void drawOpaque(int x, int y) override;
    void draw(int x, int y) override;
    void drawScaled(int x1, int y1, int x2, int y2) override;
    int hasTransparency() override { return shape_ ? shape_->hasTransparency() : 0; }
    QEL_Color getTransparentColor() override { return shape_ ? shape_->getTransparentColor() : QEL_Color(0); }
    PaletteEntry* getPalette() override { return shape_ ? shape_->getPalette() : nullptr; }
    int isTransparentAt(int x, int y) override { return shape_ ? shape_->isTransparentAt(x, y) : 0; }
    void savePCX(const char* path) override;
    void compress() override;
    int isCompressed() override { return shape_ ? shape_->isCompressed() : 0; }
    void getBounds(int& left, int& top, int& right, int& bottom) override;
    bool writeRaw(FILE* file) override;
    bool readRaw(FILE* file) override;
    bool serializeC(CompressedFile& file) override;
    bool deserializeC(CompressedFile& file) override;
    int getSerializedSize() override;

    // The footprint codes the client reads: four groups of three values (e = 0..2; 0 outside)
    // and the centre code.
    int getEdgeCode1(int e) const { return edgeCode(1, e); }
    int getEdgeCode2(int e) const { return edgeCode(2, e); }
    int getEdgeCode3(int e) const { return edgeCode(3, e); }
    int getEdgeCode4(int e) const { return edgeCode(4, e); }
    int getCentreCode() const { return mapKind; }

    int mapType = 0;
    int mapKind = 0;
    int mapValue[VALUES] = {};

private:
    QEL_Shape& wrapped();
    int edgeCode(int group, int e) const { return e >= 0 && e < 3 ? mapValue[3 * (group - 1) + e] : 0; }

    bool ownsShape_;
    QEL_Shape* shape_;
};
