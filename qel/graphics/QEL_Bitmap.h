// Off-screen bitmaps and cursors of the library's interface. A bitmap is a memory surface made
// with the depth and format of the current graphics system's current surface; putBitmap of the
// graphics system draws it.
#pragma once

#include <memory>

#include "qel/graphics/QEL_Color.h"

class Surface;
class MGL_GraphicsSystem;

class QEL_Bitmap {
public:
    virtual ~QEL_Bitmap() = default;
    virtual void beginAccess() = 0;
    virtual void putPixel(int x, int y, const QEL_Color& color) = 0;
    virtual void endAccess() = 0;
    virtual void copyTo(QEL_Bitmap* other) = 0;
};

class MGL_Bitmap : public QEL_Bitmap {
public:
    MGL_Bitmap(int width, int height);
    ~MGL_Bitmap() override;
    void beginAccess() override;
    void putPixel(int x, int y, const QEL_Color& color) override;
    void endAccess() override;
    // Copies the common top-left area into the other bitmap.
    void copyTo(QEL_Bitmap* other) override;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Surface* getSurface() const { return surface_.get(); }

private:
    int width_, height_;
    std::unique_ptr<Surface> surface_;
    MGL_GraphicsSystem* owner_ = nullptr;
    Surface* ownerSurface_ = nullptr;  // the owner's current surface during an access
    bool accessing_ = false;
};

class QEL_Cursor {
public:
    virtual ~QEL_Cursor() = default;
    virtual void use() {}
};

class MGL_Cursor : public QEL_Cursor {
public:
    MGL_Cursor() = default;
    void use() override {}

    int hotX = -1, hotY = -1;
    int reserved[5] = {};
    unsigned char image[5000];
    int extra = 0;
};
