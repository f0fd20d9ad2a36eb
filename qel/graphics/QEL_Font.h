// Fonts the widgets name: loaded from "support\<name>" (QFNT files, see RasterFont.h) and
// selected into the current graphics system's surfaces for text.
#pragma once

#include <memory>

class RasterFont;

class QEL_Font {
public:
    virtual ~QEL_Font() = default;
    // 0 when a font was loaded, -1 otherwise.
    virtual int load(const char* name) = 0;
    virtual void select() = 0;
};

class MGL_Font : public QEL_Font {
public:
    MGL_Font();
    ~MGL_Font() override;
    int load(const char* name) override;
    // Makes the font the current surface's text font; nothing when none is loaded.
    void select() override;
    const RasterFont* getKitFont() const { return font_.get(); }

private:
    std::unique_ptr<RasterFont> font_;
};
