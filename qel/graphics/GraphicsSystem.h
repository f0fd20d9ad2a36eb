// The drawing interface of the client library and the router of the window's keyboard and
// mouse messages into the widget set. It keeps the per-window interface state: root, modal and
// focus widgets, hot-key set, the relayout and redraw queues, the dirty rectangle of the back
// buffer, the shape carried under the mouse and the popup text box. Drawing is virtual; the one
// implementation is MGL_GraphicsSystem over our drawing kit.
//
// The client has three systems, one per window (0 main view, 1 control window 152 × 506, 2
// screens window 646 × 506), built by initGraphicsLibrary (GraphicsLibrary.h); exactly one is
// current and all library code draws through it. One thread (the user-interface thread) uses
// them; there are no locks.
//
// Rectangles given as (x1, y1, x2, y2) include x2 and y2; the clip rectangle (left, top, right,
// bottom) excludes right and bottom.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qel/foundation/List.h"
#include "qel/graphics/GraphicsOptions.h"
#include "qel/graphics/PixelFormat.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/QEL_Rect.h"

class HostWindow;
class Surface;
class QEL_BaseShape;
class QEL_Bitmap;
class QEL_Font;
class QEL_HotKeySet;
class QEL_String;
class QEL_Widget;

// What showPopupText takes.
struct PopupText {
    const QEL_String* text = nullptr;  // null hides the box
    QEL_Font* font = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    QEL_Color background;
    QEL_Color textColor;
    int textOffsetX = 0, textOffsetY = 0;
};

class GraphicsSystem {
public:
    // Reads the graphics options from the configuration file.
    explicit GraphicsSystem(const char* configFile);
    GraphicsSystem(const GraphicsSystem&) = delete;
    GraphicsSystem& operator=(const GraphicsSystem&) = delete;
    virtual ~GraphicsSystem();

    // --- Drawing and window operations (MGL_GraphicsSystem gives each one's behaviour) ---
    virtual uint8_t* getSurface(Surface* surface) = 0;
    virtual const PixelFormat& getPixelFormat() = 0;
    virtual Surface* getCurrentDC() = 0;
    virtual Surface* getScratchDC() = 0;
    virtual Surface* getDisplayDC() = 0;
    virtual void useScratchDC() = 0;
    virtual void useRenderDC() = 0;
    virtual void beginDirectAccess() = 0;
    virtual void endDirectAccess() = 0;
    virtual void setWindow(int width, int height, HostWindow* window) = 0;
    virtual uint32_t getPixel(int x, int y) = 0;
    virtual void pixelsToRGB565(uint16_t* values, int count) = 0;
    virtual void pixelsFromRGB565(uint16_t* values, int count) = 0;
    virtual void reserveCursorBuffer(int width, int height) = 0;
    virtual void shutdown() = 0;
    virtual void release() = 0;
    virtual void setCursorShape(QEL_BaseShape* shape) = 0;
    virtual void regAppInstance(void* instance, const char* className) = 0;
    virtual void initOnWindow(int width, int height, HostWindow* window) = 0;
    virtual void initOwnWindow(int width, int height) = 0;
    virtual void attachChildWindow(int width, int height, int windowWidth, int windowHeight, int x, int y,
                                   HostWindow* window) = 0;
    virtual void attachWindow(int width, int height, HostWindow* window) = 0;
    virtual void clear() = 0;
    virtual void realizePalette(int noStatic) = 0;
    virtual void createWindowedDC(HostWindow* window, int a, int b) = 0;
    virtual void openWindowedDC(HostWindow* window) = 0;
    virtual int hnd_WM_PAINT() = 0;
    virtual int hnd_WM_QUERYNEWPALETTE() = 0;
    virtual void destroyWindowedDC() = 0;
    virtual void present() = 0;
    virtual void setColor(const QEL_Color& color) = 0;
    virtual void setBackColor(const QEL_Color& color) = 0;
    virtual void getClipRect(int& left, int& top, int& right, int& bottom) = 0;
    virtual void intersectClipRect(int left, int top, int right, int bottom) = 0;
    virtual void setClipRect(int left, int top, int right, int bottom) = 0;
    virtual void fillRect(int x1, int y1, int x2, int y2) = 0;
    virtual void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) = 0;
    virtual void fillDiamond(int x1, int y1, int x2, int y2) = 0;
    virtual void putBitmap(int x, int y, QEL_Bitmap* bitmap) = 0;
    virtual int textWidth(const QEL_String& text) = 0;
    virtual int textHeight(const QEL_String& text) = 0;
    virtual void drawText(int x, int y, const QEL_String& text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual int refresh() = 0;
    virtual void brightenRect(int x1, int y1, int x2, int y2, int amount) {
        (void)x1, (void)y1, (void)x2, (void)y2, (void)amount;
    }
    virtual void brightenRectRows(int x1, int y1, int x2, int y2, int amount, int extra) {
        (void)x1, (void)y1, (void)x2, (void)y2, (void)amount, (void)extra;
    }
    virtual void darkenRect(int x1, int y1, int x2, int y2, int amount) {
        (void)x1, (void)y1, (void)x2, (void)y2, (void)amount;
    }
    virtual void beginLayer(int layer, int offsetX, int offsetY, int x, int y, int width, int height) = 0;
    virtual void endLayer() = 0;
    virtual void createLayerDC() = 0;
    virtual void resetLayer() = 0;
    virtual int isLayerUnchanged() = 0;
    virtual void createOwnWindowedDC() = 0;
    virtual void recreateWindowedDC(HostWindow* window) = 0;
    virtual void initStandalone() = 0;

    // --- Keyboard routing (virtual-key code or character, message flags) ---
    void charInput(int key, int flags);
    void keyDown(int key, int flags);
    void keyUp(int key, int flags);
    // True while the key is held now (asked of the window, not the routing flags).
    bool isShiftDown() const;
    bool isControlDown() const;
    bool isAltDown() const;

    // --- Mouse routing: to the modal widget, else the root widget ---
    void leftButtonDown(int x, int y);
    void leftButtonUp(int x, int y);
    void rightButtonDown(int x, int y);
    void rightButtonUp(int x, int y);
    void mouseMove(int x, int y);
    // Stores the position and passes the move to the root widget only.
    void mouseMoveRoot(int x, int y);
    // The next button release is offered at the release point first, then at the press point.
    void setReleaseAtPointer();

    // --- Accessors ---
    QEL_Widget* getFocusWidget() const { return focusWidget_; }
    void setFocusWidget(QEL_Widget* w) { focusWidget_ = w; }
    void setRootWidget(QEL_Widget* w) { rootWidget_ = w; }
    QEL_Widget* getRootWidget() const { return rootWidget_; }
    QEL_Widget* getModalWidget() const { return modalWidget_; }
    void setHotKeySet(QEL_HotKeySet* s) { hotKeySet_ = s; }
    QEL_HotKeySet* getHotKeySet() const { return hotKeySet_; }
    void setHoverWidget(QEL_Widget* w) { hoverWidget_ = w; }
    QEL_Widget* getHoverWidget() const { return hoverWidget_; }
    void getSize(int& width, int& height) const {
        width = renderWidth_;
        height = renderHeight_;
    }
    int isLeftButtonDown() const { return leftButton_; }
    int isRightButtonDown() const { return rightButton_; }
    QEL_BaseShape* getDragItem() const { return cursorShape_; }
    HostWindow* getWindowHandle() const { return window_; }
    const char* getStringTableName() const;
    const GraphicsOptions& getOptions() const { return options_; }
    QEL_Font* getFont() const { return font_; }
    void getMousePosition(int& x, int& y) const {
        x = mouseX_;
        y = mouseY_;
    }

    // --- Dirty rectangle ---
    void setDirty() { frameDirty_ = 1; }
    int isFrameDirty() const { return frameDirty_; }
    void addDirtyRect(int x1, int y1, int x2, int y2);
    void invalidateAll();
    // False when nothing is dirty.
    bool getDirtyRect(QEL_Rect& rect) const {
        rect = dirtyRect_;
        return dirtyValid_ != 0;
    }

    // --- Widget queues ---
    static bool isWidget(const QEL_Widget* object);
    void queueRedraw(QEL_Widget* w);
    void queueRelayout(QEL_Widget* w);
    void forgetWidget(QEL_Widget* w);
    bool isQueuedForRedraw(const QEL_Widget* w) const;
    // The frame's relayouts and redraws; true when either queue held anything.
    bool updateWidgets();

    void setModalWidget(QEL_Widget* w, int x, int y);
    void showPopupText(const PopupText& record);
    void setFont(QEL_Font* font);

    // --- Window helpers ---
    void centreWindow(HostWindow* parent, bool repaint);
    void createOwnWindow();
    void pumpMessages();
    void destroyWindow();
    void setSystemPaletteUse(int noStatic) { (void)noStatic; }

protected:
    bool keyHeld(int virtualKey) const;
    // Where pointer input goes: the modal widget, else the root.
    QEL_Widget* inputTarget() const { return modalWidget_ ? modalWidget_ : rootWidget_; }
    // A button release: first at the press point (at the pointer once setReleaseAtPointer asked
    // for it), then at the other point when the first leaves it unhandled.
    void deliverRelease(int (QEL_Widget::*release)(int, int), int x, int y, int pressX, int pressY);
    void drawClippedToAncestors(QEL_Widget* w);

    int ctrlDown_ = 0, altDown_ = 0, shiftDown_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    int renderWidth_ = 0, renderHeight_ = 0;
    int mouseX_ = 0, mouseY_ = 0;
    int leftButton_ = 0, rightButton_ = 0;
    int leftPressX_ = 0, leftPressY_ = 0, rightPressX_ = 0, rightPressY_ = 0;
    const char* className_ = nullptr;
    void* appInstance_ = nullptr;
    HostWindow* window_ = nullptr;
    // The window the system made itself (createOwnWindow).
    std::unique_ptr<HostWindow> ownWindow_;
    GraphicsOptions options_;
    QEL_Widget* modalWidget_ = nullptr;
    QEL_Widget* rootWidget_ = nullptr;
    QEL_Widget* focusWidget_ = nullptr;
    PtrList redrawQueue_;
    PtrList relayoutQueue_;
    QEL_HotKeySet* hotKeySet_ = nullptr;
    QEL_Font* font_ = nullptr;
    int frameDirty_ = 0;
    QEL_Rect dirtyRect_;
    int dirtyValid_ = 0;
    QEL_BaseShape* cursorShape_ = nullptr;
    QEL_Widget* hoverWidget_ = nullptr;
    PopupText popup_;
    int releaseAtPointer_ = 0;
    std::vector<QEL_Widget*>* passInProgress_ = nullptr;  // the widgets updateWidgets is visiting
};
