// Shapes: anything drawable at a position through the current graphics system. QEL_BaseShape is
// the drawing interface (observers hear when an animation changes frame); QEL_Shape adds the
// stored records. MGL_Shape (pixels), QEL_AnimatedShape, QEL_MapShape and QEL_HollowShape are
// the kinds.
#pragma once

#include <cstdio>

#include "qel/foundation/Subject.h"
#include "qel/graphics/PixelFormat.h"
#include "qel/graphics/QEL_Color.h"

class CompressedFile;

class QEL_BaseShape : public QEL_Subject {
public:
    QEL_BaseShape();
    QEL_BaseShape(const QEL_BaseShape& other);
    QEL_BaseShape& operator=(const QEL_BaseShape&) = delete;
    // Destroying a shape that is still in use is a consistency failure.
    ~QEL_BaseShape() override;

    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual void drawOpaque(int x, int y) { draw(x, y); }
    virtual void draw(int x, int y) = 0;
    virtual void drawScaled(int x1, int y1, int x2, int y2) = 0;
    virtual int hasTransparency() = 0;
    virtual QEL_Color getTransparentColor() = 0;
    virtual PaletteEntry* getPalette() = 0;
    virtual int isTransparentAt(int x, int y) = 0;
    virtual void savePCX(const char* path) { (void)path; }
    virtual void compress() {}
    virtual int isCompressed() { return 0; }
    // The box of the non-transparent pixels (inclusive edges).
    virtual void getBounds(int& left, int& top, int& right, int& bottom) = 0;

    // A sprite showing the shape marks it; a placeholder passes the marks to what it stands for.
    virtual void markInUse() { inUse_ = 1; }
    virtual void clearInUse() { inUse_ = 0; }
    int isInUse() const { return inUse_; }

    static int liveCount();

protected:
    int inUse_ = 0;
};

class QEL_Shape : public QEL_BaseShape {
public:
    QEL_Shape() = default;
    QEL_Shape(const QEL_Shape& other) = default;

    // The shape's record in a plain file and in a compressed-file image. Readers return false
    // when the record was refused or cut short (the shape is then empty).
    virtual bool writeRaw(FILE* file) {
        (void)file;
        return true;
    }
    virtual bool readRaw(FILE* file) {
        (void)file;
        return true;
    }
    virtual bool serializeC(CompressedFile& file) {
        (void)file;
        return true;
    }
    virtual bool deserializeC(CompressedFile& file) {
        (void)file;
        return true;
    }
    virtual int getSerializedSize() { return 0; }
};
