// The graphics system over our drawing kit. Everything is drawn into an RGB 5:6:5 memory render
// surface; present copies the dirty rectangle to the windowed surface and shows it on the host
// window. A scratch surface of the render size stages transparent and scaled copies; an optional
// layer surface caches a scrolling background. The configuration's 8-bit display mode and
// palette file are not used: render, scratch and layer surfaces are always 16-bit, so the pixel
// conversions to and from RGB 5:6:5 leave values as they are.
//
// Start-up, surface and drawing diagnostics go to the shared "gs.log" (GraphicsLibrary.h).
#pragma once

#include <memory>
#include <vector>

#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Color.h"

class RasterFont;

class MGL_GraphicsSystem : public GraphicsSystem {
public:
    enum DefaultColor { WHITE, BLACK, BLUE, RED, GREEN, YELLOW, GREY, DEFAULT_COLORS };

    explicit MGL_GraphicsSystem(const char* configFile);
    ~MGL_GraphicsSystem() override;

    uint8_t* getSurface(Surface* surface) override;
    const PixelFormat& getPixelFormat() override { return pixelFormat_; }
    Surface* getCurrentDC() override { return current_; }
    Surface* getScratchDC() override { return scratch_.get(); }
    Surface* getDisplayDC() override { return display_; }
    void useScratchDC() override;
    void useRenderDC() override;
    void beginDirectAccess() override {}
    void endDirectAccess() override {}
    void setWindow(int width, int height, HostWindow* window) override;
    uint32_t getPixel(int x, int y) override;
    void pixelsToRGB565(uint16_t* values, int count) override;
    void pixelsFromRGB565(uint16_t* values, int count) override;
    void reserveCursorBuffer(int width, int height) override;
    void shutdown() override;
    void release() override;
    void setCursorShape(QEL_BaseShape* shape) override;
    void regAppInstance(void* instance, const char* className) override;
    void initOnWindow(int width, int height, HostWindow* window) override;
    void initOwnWindow(int width, int height) override;
    void attachChildWindow(int width, int height, int windowWidth, int windowHeight, int x, int y,
                           HostWindow* window) override;
    void attachWindow(int width, int height, HostWindow* window) override;
    void clear() override;
    void realizePalette(int noStatic) override;
    void createWindowedDC(HostWindow* window, int a, int b) override;
    void openWindowedDC(HostWindow* window) override;
    int hnd_WM_PAINT() override;
    int hnd_WM_QUERYNEWPALETTE() override;
    void destroyWindowedDC() override;
    void present() override;
    void setColor(const QEL_Color& color) override;
    void setBackColor(const QEL_Color& color) override;
    void getClipRect(int& left, int& top, int& right, int& bottom) override;
    void intersectClipRect(int left, int top, int right, int bottom) override;
    void setClipRect(int left, int top, int right, int bottom) override;
    void fillRect(int x1, int y1, int x2, int y2) override;
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
    void fillDiamond(int x1, int y1, int x2, int y2) override;
    void putBitmap(int x, int y, QEL_Bitmap* bitmap) override;
    int textWidth(const QEL_String& text) override;
    int textHeight(const QEL_String& text) override;
    void drawText(int x, int y, const QEL_String& text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    int refresh() override;
    void brightenRect(int x1, int y1, int x2, int y2, int amount) override;
    void brightenRectRows(int x1, int y1, int x2, int y2, int amount, int extra) override;
    void darkenRect(int x1, int y1, int x2, int y2, int amount) override;
    void beginLayer(int layer, int offsetX, int offsetY, int x, int y, int width, int height) override;
    void endLayer() override;
    void createLayerDC() override;
    void resetLayer() override;
    int isLayerUnchanged() override { return layerUnchanged_; }
    void createOwnWindowedDC() override;
    void recreateWindowedDC(HostWindow* window) override;
    void initStandalone() override;

    // The default colours made by name when the surfaces are created (null before and after).
    const MGL_Color* getDefaultColor(DefaultColor which) const { return defaultColors_[which].get(); }
    const MGL_Color* getWhite() const { return getDefaultColor(WHITE); }
    const MGL_Color* getBlack() const { return getDefaultColor(BLACK); }
    Surface* getRenderDC() { return render_.get(); }
    Surface* getWindowedDC() { return windowed_.get(); }
    Surface* getLayerDC() { return layer_.get(); }
    // Makes this system's current surface the kit's current one (setGraphicsSystem).
    void makeCurrent() {}
    // Makes any surface (a bitmap's, an 8-bit one) the one drawn into; returns the previous.
    Surface* makeSurfaceCurrent(Surface* surface) {
        Surface* previous = current_;
        current_ = surface;
        return previous;
    }
    bool isKitStarted() const { return kitStarted_ && !kitStopped_; }
    const QEL_Color& getCurrentColor() const { return currentColor_; }

    // While a layer is active: whether the rectangle (x, y, width, height) must be drawn.
    int layerNeedsDraw(int x, int y, int width, int height);
    // Writes a surface's palette (1024 bytes) to a file under the base path.
    void savePalette(Surface* surface, const char* fileName);

    // The last-refresh time shared by all systems (tests start from a clean state).
    static void resetRefreshTimer();
    // The kit's text font, shared by all surfaces (the built-in font until one is selected).
    static void selectTextFont(const RasterFont* font);
    static const RasterFont* textFont();
    // How often layerNeedsDraw answered 1 and 0.
    static int layerDrawCount(int answer);

private:
    void startKit();
    void setUpSurfaces(int width, int height);
    void replaceWindowedDC(HostWindow* window, bool recordSize);
    void forgetSurfaces();
    void makeDefaultColors();
    void filterRect(int x1, int y1, int x2, int y2, int factor, bool skipEqualRows);
    void cursorRect(int& x1, int& y1, int& x2, int& y2) const;

    std::unique_ptr<MGL_Color> defaultColors_[DEFAULT_COLORS];
    PixelFormat pixelFormat_ = PixelFormat::rgb565();
    int windowSurfaceWidth_ = 0, windowSurfaceHeight_ = 0;
    std::vector<uint8_t> cursorSave_;
    Surface* current_ = nullptr;
    std::unique_ptr<Surface> windowed_;
    Surface* display_ = nullptr;
    std::unique_ptr<Surface> render_;
    std::unique_ptr<Surface> scratch_;
    std::unique_ptr<Surface> layer_;
    MGL_Color currentColor_;
    MGL_Color backColor_;
    bool kitStarted_ = false, kitStopped_ = false;
    int layerId_ = 0, layerOffsetX_ = 0, layerOffsetY_ = 0;
    int layerX_ = 0, layerY_ = 0, layerWidth_ = 0, layerHeight_ = 0;
    QEL_Rect layerValid_;
    int layerActive_ = 0, layerFullRedraw_ = 0, layerUnchanged_ = 0;
};
