/*
 * Drawing calls go to whichever surface current_ points at, and most also grow the dirty rectangle
 * and set frameDirty_. refresh then lays the carried shape or the popup box over the render
 * surface, presents, and takes the overlay out again. The surfaces come from setUpSurfaces, so an
 * init or attach call has to run before drawing shows; shutdown and release drop them. beginLayer
 * and endLayer bracket drawing into a cached background that scrolls by copying itself. The
 * refresh timer, text font and layer counters are file-level state shared by all instances.
 */
#include "qel/graphics/MGL_GraphicsSystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/ui/HostWindow.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/QEL_String.h"
#include "qel/graphics/Consistency.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Bitmap.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/RasterFont.h"
#include "qel/graphics/Surface.h"

namespace {
// Kept apart from lastRefresh because 0 is also a possible tick value and could not stand for "not
// refreshed yet".
bool refreshedOnce = false;
uint32_t lastRefresh = 0;
const RasterFont* kitFont = nullptr;
// Indexed by the answer itself: [0] counts the 0 answers of layerNeedsDraw, [1] the 1 answers.
int layerAnswers[2] = {0, 0};
constexpr int REFRESH_MS = 20;
}  // namespace

// Besides the timer this drops the selected text font and zeroes the layer counters, for all
// systems at once.
void MGL_GraphicsSystem::resetRefreshTimer() {
    refreshedOnce = false;
    lastRefresh = 0;
    kitFont = nullptr;
    layerAnswers[0] = layerAnswers[1] = 0;
}

// Keeps the bare pointer, so the font must outlive its selection. Null goes back to the built-in
// font.
void MGL_GraphicsSystem::selectTextFont(const RasterFont* font) {
    kitFont = font;
}

const RasterFont* MGL_GraphicsSystem::textFont() {
    return kitFont ? kitFont : &RasterFont::builtin();
}

int MGL_GraphicsSystem::layerDrawCount(int answer) {
    return layerAnswers[answer ? 1 : 0];
}

MGL_GraphicsSystem::MGL_GraphicsSystem(const char* configFile) : GraphicsSystem(configFile) {}

MGL_GraphicsSystem::~MGL_GraphicsSystem() {
    forgetSurfaces();
}

// current_ and display_ own nothing and may point into the surfaces freed below, so they are
// cleared along with them. Drawing calls made afterwards find a null current_ and touch no pixels.
void MGL_GraphicsSystem::forgetSurfaces() {
    current_ = nullptr;
    display_ = nullptr;
    windowed_.reset();
    render_.reset();
    scratch_.reset();
}

uint8_t* MGL_GraphicsSystem::getSurface(Surface* surface) {
    return surface ? surface->pixels() : nullptr;
}

void MGL_GraphicsSystem::useScratchDC() {
    current_ = scratch_.get();
}

void MGL_GraphicsSystem::useRenderDC() {
    current_ = render_.get();
}

// Moves and sizes the window and records the size; the surfaces keep the dimensions they were
// created with.
void MGL_GraphicsSystem::setWindow(int width, int height, HostWindow* window) {
    windowWidth_ = width;
    windowHeight_ = height;
    window_ = window;
    if (window_) window_->move(0, 0, width, height, true);
}

uint32_t MGL_GraphicsSystem::getPixel(int x, int y) {
    return current_ ? current_->getPixel(x, y) : 0;
}

namespace {
// Converts in place, one value at a time, by way of separate red, green and blue.
void convertPixels(uint16_t* values, int count, const PixelFormat& from, const PixelFormat& to) {
    for (int i = 0; i < count; ++i) {
        int r, g, b;
        from.unpack(values[i], r, g, b);
        values[i] = static_cast<uint16_t>(to.pack(r, g, b));
    }
}
}  // namespace

// The windowed surface's format decides, or the render surface's while there is no windowed one.
// With neither surface, or with a format that is already 5:6:5, the values stay untouched.
void MGL_GraphicsSystem::pixelsToRGB565(uint16_t* values, int count) {
    Surface* source = windowed_ ? windowed_.get() : render_.get();
    if (!source || !values || source->pixelFormat() == PixelFormat::rgb565()) return;
    convertPixels(values, count, source->pixelFormat(), PixelFormat::rgb565());
}

void MGL_GraphicsSystem::pixelsFromRGB565(uint16_t* values, int count) {
    Surface* source = windowed_ ? windowed_.get() : render_.get();
    if (!source || !values || source->pixelFormat() == PixelFormat::rgb565()) return;
    convertPixels(values, count, PixelFormat::rgb565(), source->pixelFormat());
}

void MGL_GraphicsSystem::reserveCursorBuffer(int width, int height) {
    // A save of x - w/2 .. x + w/2 holds w/2 * 2 + 1 columns (one more than w when w is even).
    size_t columns = static_cast<size_t>(std::max(width, 0) / 2) * 2 + 1;
    size_t rows = static_cast<size_t>(std::max(height, 0) / 2) * 2 + 1;
    // Two bytes for each 16-bit pixel. A 4 × 4 shape needs 5 columns and 5 rows, so 50 bytes. The
    // buffer grows but does not shrink here, so alternating between shapes causes no repeated
    // reallocation.
    size_t need = columns * rows * 2;
    if (need > cursorSave_.size()) cursorSave_.resize(need);
}

// Marks the kit stopped only if it was started, whereas release marks it stopped regardless. Both
// free the default colours, so pointers obtained from getDefaultColor end here.
void MGL_GraphicsSystem::shutdown() {
    if (kitStarted_ && !kitStopped_) kitStopped_ = true;
    for (auto& c : defaultColors_) c.reset();
    forgetSurfaces();
}

void MGL_GraphicsSystem::release() {
    kitStopped_ = true;
    for (auto& c : defaultColors_) c.reset();
    forgetSurfaces();
}

// Reserves the save buffer together with the shape, since refresh saves the pixels beneath it
// there. Null removes the shape and keeps the buffer.
void MGL_GraphicsSystem::setCursorShape(QEL_BaseShape* shape) {
    cursorShape_ = shape;
    if (shape) reserveCursorBuffer(shape->getWidth(), shape->getHeight());
}

// className is stored as a pointer, not copied, so the string must stay alive as long as this
// system may use it.
void MGL_GraphicsSystem::regAppInstance(void* instance, const char* className) {
    gsLog("regAppInstance()\n");
    appInstance_ = instance;
    className_ = className;
}

// Clears the stopped mark as well, so a system can be started again after shutdown or release.
void MGL_GraphicsSystem::startKit() {
    kitStarted_ = true;
    kitStopped_ = false;
}

// The window is moved and its messages pumped before the surfaces are made, because handling those
// messages may already create the windowed surface that setUpSurfaces looks for.
void MGL_GraphicsSystem::initOnWindow(int width, int height, HostWindow* window) {
    gsLog("regDrivers()\n");
    diagOut("MGL_initWindowed - mglPath = %s\n", options_.basePath.c_str());
    startKit();
    window_ = window;
    windowWidth_ = width;
    windowHeight_ = height;
    if (window_) window_->move(0, 0, width, height, true);
    pumpMessages();
    setUpSurfaces(width, height);
}

void MGL_GraphicsSystem::initOwnWindow(int width, int height) {
    gsLog("regDrivers()\n");
    diagOut("MGL_initWindowed - mglPath = %s\n", options_.basePath.c_str());
    startKit();
    // The recorded window size is fixed at 640 × 480; the width and height arguments size the
    // render and scratch surfaces.
    windowWidth_ = 640;
    windowHeight_ = 480;
    createOwnWindow();
    if (window_) window_->show();
    pumpMessages();
    setUpSurfaces(width, height);
}

// Like initOnWindow, but without pumping messages, so pending window messages are left to the
// caller's own loop.
void MGL_GraphicsSystem::attachWindow(int width, int height, HostWindow* window) {
    startKit();
    window_ = window;
    windowWidth_ = width;
    windowHeight_ = height;
    if (window_) window_->move(0, 0, width, height, true);
    setUpSurfaces(width, height);
}

void MGL_GraphicsSystem::attachChildWindow(int width, int height, int windowWidth, int windowHeight, int x,
                                           int y, HostWindow* window) {
    startKit();
    window_ = window;
    // These fields take the drawing size, not the window's: the host window itself gets
    // windowWidth × windowHeight at (x, y).
    windowWidth_ = width;
    windowHeight_ = height;
    if (window_) window_->move(x, y, windowWidth, windowHeight, true);
    setUpSurfaces(width, height);
}

// The order matters: the windowed surface supplies the pixel format for the render surface, which
// in turn supplies pixelFormat_ for the scratch surface and for layers created later.
void MGL_GraphicsSystem::setUpSurfaces(int width, int height) {
    // A desktop host makes the windowed surface while it handles its first messages; a host
    // that has none by now gets it here.
    if (!windowed_) openWindowedDC(window_);
    const PixelFormat& pf = windowed_->pixelFormat();
    gsLog("Pixel format - %d,%d,%d,%d\n", pf.redMask, pf.greenMask, pf.blueMask, pf.rsvdMask);
    gsLog("%d,%d  %d,%d  %d,%d  %d,%d\n", pf.redPos, pf.redAdjust, pf.greenPos, pf.greenAdjust, pf.bluePos,
          pf.blueAdjust, pf.rsvdPos, pf.rsvdAdjust);
    renderWidth_ = width;
    renderHeight_ = height;
    gsLog("Creating render DC (%d x %d, %d bits)\n", width, height, 16);
    render_ = Surface::create(width, height, 16, pf);
    // The lines below use render_ without a check, so they count on kitFatalError not returning.
    if (!render_) kitFatalError("Unable to create renderDC (%d,%d,%d) in memory!", width, height, 16);
    gsLog("Render surface address = %x\n",
          static_cast<unsigned>(reinterpret_cast<uintptr_t>(render_->pixels())));
    // Needed even when the windowed surface already exists: replaceWindowedDC leaves display_ null
    // as long as there is no render surface, and present copies nothing without display_.
    display_ = windowed_.get();
    useRenderDC();
    pixelFormat_ = render_->pixelFormat();
    scratch_ = Surface::create(width, height, 16, pixelFormat_);
    if (!scratch_) kitFatalError("Unable to create scratch memory DC!");
    // Copies staged on the scratch surface are not to be cut by a clip rectangle.
    scratch_->clipOff();
    // Render surfaces are never 8-bit here, so the palette file is not loaded.
    makeDefaultColors();
}

void MGL_GraphicsSystem::makeDefaultColors() {
    // Held white, black, blue, red, green, yellow, grey; made in this order.
    static const char* const names[] = {"white", "black", "green", "red", "blue", "yellow", "grey"};
    // Paired with names by index, so the two arrays must be changed together and hold
    // DEFAULT_COLORS entries each.
    static const DefaultColor slots[] = {WHITE, BLACK, GREEN, RED, BLUE, YELLOW, GREY};
    for (int i = 0; i < DEFAULT_COLORS; ++i) defaultColors_[slots[i]] = std::make_unique<MGL_Color>(names[i]);
}

// Sets frameDirty_ but adds no dirty rectangle; a caller that wants the cleared area shown must
// also mark it, for example with invalidateAll.
void MGL_GraphicsSystem::clear() {
    if (current_) current_->clear();
    frameDirty_ = 1;
}

void MGL_GraphicsSystem::realizePalette(int noStatic) {
    // RGB surfaces have no palette to realise.
    (void)noStatic;
}

// Makes a new windowed surface of the window's client size, or of size 0 × 0 for a null window.
// The old contents are lost, so the picture returns only as areas are marked dirty and copied
// again. recordSize also stores and logs the new size.
void MGL_GraphicsSystem::replaceWindowedDC(HostWindow* window, bool recordSize) {
    windowed_.reset();
    int w = 0, h = 0;
    if (window) window->clientSize(w, h);
    windowed_ = Surface::create(w, h, 16, PixelFormat::rgb565());
    if (!windowed_) kitFatalError("Unable to create Windowed DC!");
    if (recordSize) {
        windowSurfaceWidth_ = windowed_->maxX() + 1;
        windowSurfaceHeight_ = windowed_->maxY() + 1;
        gsLog("WinSize = X[%d] Y[%d]\n", windowSurfaceWidth_, windowSurfaceHeight_);
    }
    // display_ may still point at the surface freed above, so it is set on both paths. It stays
    // null until a render surface exists.
    if (render_)
        display_ = windowed_.get();
    else
        display_ = nullptr;
}

void MGL_GraphicsSystem::createWindowedDC(HostWindow* window, int, int) {
    replaceWindowedDC(window, true);
}

void MGL_GraphicsSystem::openWindowedDC(HostWindow* window) {
    replaceWindowedDC(window, true);
}

void MGL_GraphicsSystem::createOwnWindowedDC() {
    replaceWindowedDC(window_, false);
}

void MGL_GraphicsSystem::recreateWindowedDC(HostWindow* window) {
    replaceWindowedDC(window, false);
}

void MGL_GraphicsSystem::destroyWindowedDC() {
    // Compared before the reset, while windowed_ still holds the address display_ may share.
    if (display_ == windowed_.get()) display_ = nullptr;
    windowed_.reset();
}

namespace {
void showRect(HostWindow* window, Surface& display, int x, int y, int w, int h) {
    // The render surface may be larger than the window's surface: show only what it holds.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // x1 and y1 are exclusive. A rectangle at x = 600 with w = 100 on a surface 640 wide is cut to
    // 600..640, so 40 columns are shown.
    int x1 = std::min(x + w, display.width()), y1 = std::min(y + h, display.height());
    if (!window || x0 >= x1 || y0 >= y1) return;
    // Reads the pixels as 16-bit values, which relies on windowed surfaces being created with 16
    // bits.
    window->present(reinterpret_cast<const uint16_t*>(display.pixels()), display.width(), x0, y0, x1 - x0,
                    y1 - y0);
}
}  // namespace

// Brings the windowed surface up to date from the dirty rectangle, then shows all of it, since the
// window may have lost any part. The dirty rectangle is left set for the next present. Returns 0
// when there was nothing to paint from.
int MGL_GraphicsSystem::hnd_WM_PAINT() {
    if (!options_.useWindow || !windowed_) return 0;
    if (!render_) return 0;
    if (dirtyValid_) {
        const QEL_Rect& r = dirtyRect_;
        windowed_->blockCopy(*render_, r.left, r.top, r.right + 1, r.bottom + 1, r.left, r.top);
    }
    showRect(window_, *windowed_, 0, 0, windowed_->width(), windowed_->height());
    return 1;
}

int MGL_GraphicsSystem::hnd_WM_QUERYNEWPALETTE() {
    gsLog("hnd_WM_QUERYNEWPALETTE()\n");
    return 0;  // an RGB surface's palette never changes
}

// The dirty rectangle includes its right and bottom edges while blockCopy excludes them, hence the
// + 1. Both dirty marks are cleared even if a surface is missing and nothing was copied.
void MGL_GraphicsSystem::present() {
    if (dirtyValid_ && render_ && display_) {
        const QEL_Rect& r = dirtyRect_;
        display_->blockCopy(*render_, r.left, r.top, r.right + 1, r.bottom + 1, r.left, r.top);
        showRect(window_, *display_, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
    }
    frameDirty_ = 0;
    dirtyValid_ = 0;
}

void MGL_GraphicsSystem::setColor(const QEL_Color& color) {
    if (current_) {
        // QEL_Color values are in the 16-bit pixelFormat_, so for an 8-bit surface the value is
        // unpacked and matched to that surface's own colours.
        if (current_->bitsPerPixel() == 8) {
            int r, g, b;
            pixelFormat_.unpack(color.getValue(), r, g, b);
            current_->setColor(current_->rgbColor(r, g, b));
        } else {
            current_->setColor(color.getValue());
        }
    }
    // Recorded even without a current surface, so getCurrentColor reports the last colour asked
    // for.
    currentColor_.setValue(color.getValue());
}

void MGL_GraphicsSystem::setBackColor(const QEL_Color& color) {
    if (color.getValue() == backColor_.getValue()) return;
    if (current_) current_->setBackColor(color.getValue());
    backColor_.setValue(color.getValue());
}

void MGL_GraphicsSystem::getClipRect(int& left, int& top, int& right, int& bottom) {
    if (current_) {
        current_->getClipRect(left, top, right, bottom);
    } else {
        left = top = right = bottom = 0;
    }
}

// Narrows the clip rectangle and cannot widen it. Rectangles that do not meet give left > right or
// top > bottom, which is passed on as it is. Callers save the old rectangle with getClipRect and
// put it back themselves, as refresh does.
void MGL_GraphicsSystem::intersectClipRect(int left, int top, int right, int bottom) {
    int l, t, r, b;
    getClipRect(l, t, r, b);
    setClipRect(std::max(l, left), std::max(t, top), std::min(r, right), std::min(b, bottom));
}

void MGL_GraphicsSystem::setClipRect(int left, int top, int right, int bottom) {
    if (current_) current_->setClipRect(left, top, right, bottom);
}

void MGL_GraphicsSystem::fillRect(int x1, int y1, int x2, int y2) {
    addDirtyRect(x1, y1, x2, y2);
    // Turns inclusive corners into the exclusive ones the surface takes: x2 = 9 becomes 10.
    // INT_MAX is passed unchanged because adding 1 would overflow.
    if (current_) current_->fillRect(x1, y1, x2 == INT_MAX ? x2 : x2 + 1, y2 == INT_MAX ? y2 : y2 + 1);
    frameDirty_ = 1;
}

void MGL_GraphicsSystem::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
    // Each pair of corners is marked in turn; together the three pairs reach the extremes of the
    // triangle in both directions.
    addDirtyRect(x1, y1, x2, y2);
    addDirtyRect(x1, y1, x3, y3);
    addDirtyRect(x2, y2, x3, y3);
    KitPoint points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    if (current_) current_->fillPolygon(points, 3);
    frameDirty_ = 1;
}

void MGL_GraphicsSystem::fillDiamond(int x1, int y1, int x2, int y2) {
    addDirtyRect(x1, y1, x2, y2);
    // Half sizes are rounded down. For (0, 0, 9, 9) both are 5 and the corners are (5, 0), (10,
    // 5), (5, 10) and (0, 5); for (0, 0, 8, 8) both are 4 and the right corner lies at 8.
    int hw = (x2 - x1 + 1) / 2, hh = (y2 - y1 + 1) / 2;
    KitPoint points[4] = {{x1 + hw, y1}, {x1 + 2 * hw, y1 + hh}, {x1 + hw, y1 + 2 * hh}, {x1, y1 + hh}};
    if (current_) current_->fillPolygon(points, 4);
    frameDirty_ = 1;
}

// Draws into the render surface whichever surface is current, and adds no dirty rectangle: present
// copies the bitmap only where something else has marked the area. Bitmaps of another class, or
// without a surface, are ignored.
void MGL_GraphicsSystem::putBitmap(int x, int y, QEL_Bitmap* bitmap) {
    auto* b = dynamic_cast<MGL_Bitmap*>(bitmap);
    if (!b || !b->getSurface() || !render_) return;
    diagOut("putBitmap - %d,%d\n", x, y);
    Surface* s = b->getSurface();
    render_->blockCopy(*s, 0, 0, s->width(), s->height(), x, y);
    frameDirty_ = 1;
}

int MGL_GraphicsSystem::textWidth(const QEL_String& text) {
    return textFont()->textWidth(text.getText());
}

int MGL_GraphicsSystem::textHeight(const QEL_String& text) {
    (void)text;
    return textFont()->height();
}

void MGL_GraphicsSystem::drawText(int x, int y, const QEL_String& text) {
    if (!current_) return;
    // The font is set before measuring, since textBounds depends on it and its result becomes the
    // dirty rectangle.
    current_->setFont(textFont());
    int l, t, r, b;
    current_->textBounds(x, y, text.getText(), l, t, r, b);
    addDirtyRect(l, t, r, b);
    current_->drawText(x, y, text.getText());
    frameDirty_ = 1;
}

void MGL_GraphicsSystem::drawLine(int x1, int y1, int x2, int y2) {
    addDirtyRect(x1, y1, x2, y2);
    if (current_) current_->line(x1, y1, x2, y2);
    frameDirty_ = 1;
}

// Centres the carried shape on the mouse, with inclusive edges. With the mouse at x = 10, widths 4
// and 5 both give 8..12, the five columns reserveCursorBuffer allows for. cursorShape_ must not be
// null.
void MGL_GraphicsSystem::cursorRect(int& x1, int& y1, int& x2, int& y2) const {
    int w = cursorShape_->getWidth(), h = cursorShape_->getHeight();
    x1 = mouseX_ - (w >> 1), x2 = mouseX_ + (w >> 1);
    y1 = mouseY_ - (h >> 1), y2 = mouseY_ + (h >> 1);
}

int MGL_GraphicsSystem::refresh() {
    uint32_t now = tickCount();
    // A clean frame is presented at most once per REFRESH_MS, while a dirty one goes through at
    // once. The timer is shared, so a clean system asked 5 ms after another one refreshed returns
    // 0.
    if (!frameDirty_ && refreshedOnce && tickDiff(now, lastRefresh) < REFRESH_MS) return 0;
    refreshedOnce = true;
    lastRefresh = now;
    if (!render_) {
        present();
        return 1;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QEL_BaseShape* shape = cursorShape_;
    // A carried shape takes precedence: the popup box is not drawn while there is one.
    bool popup = !shape && popup_.text;
    if (shape) {
        cursorRect(x1, y1, x2, y2);
        // Setting the same shape again makes sure the save buffer fits its present size before
        // saveArea writes to it.
        setCursorShape(shape);
        render_->saveArea(x1, y1, x2, y2, cursorSave_.data(), cursorSave_.size());
        addDirtyRect(x1, y1, x2, y2);
        shape->draw(x1, y1);
    } else if (popup) {
        x1 = popup_.x, y1 = popup_.y, x2 = popup_.x + popup_.width - 1, y2 = popup_.y + popup_.height - 1;
        // This branch does not enlarge the buffer, so it must already hold the box. The box is
        // then drawn through current_ but saved from and restored to render_, so the render
        // surface has to be current.
        render_->saveArea(x1, y1, x2, y2, cursorSave_.data(), cursorSave_.size());
        int l, t, r, b;
        getClipRect(l, t, r, b);
        // Keeps long text inside the box. The clip edges are exclusive, so they lie one past x2
        // and y2.
        intersectClipRect(popup_.x, popup_.y, popup_.x + popup_.width, popup_.y + popup_.height);
        setColor(popup_.background);
        fillRect(x1, y1, x2, y2);
        setFont(popup_.font);
        setColor(popup_.textColor);
        drawText(popup_.x + popup_.textOffsetX, popup_.y + popup_.textOffsetY, *popup_.text);
        setClipRect(l, t, r, b);
    }
    // Presented between drawing and restoring, so that the window shows the overlay while the
    // render surface does not keep it.
    present();
    if (shape) {
        // present has just cleared the dirty rectangle. Marking the shape's area again lets the
        // next present copy the restored pixels over the shape's old place in the window.
        addDirtyRect(x1, y1, x2, y2);
        render_->restoreArea(x1, y1, x2, y2, cursorSave_.data(), cursorSave_.size());
    } else if (popup) {
        render_->restoreArea(x1, y1, x2, y2, cursorSave_.data(), cursorSave_.size());
    }
    return 1;
}

// Scales each pixel by factor / 128, so 128 leaves brightness unchanged. Corners may come in any
// order and are cut to the surface. The drawing colour ends up as that of the last pixel written,
// so callers must set theirs again before drawing on.
void MGL_GraphicsSystem::filterRect(int x1, int y1, int x2, int y2, int factor, bool skipEqualRows) {
    addDirtyRect(x1, y1, x2, y2);
    beginDirectAccess();
    if (current_) {
        Surface& s = *current_;
        int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), s.maxX());
        int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), s.maxY());
        // Read before the loop changes any pixel, so later rows are compared with the original
        // corner colour.
        uint32_t corner = s.getPixel(x1, y1);
        for (int y = top; y <= bottom; ++y) {
            if (skipEqualRows) {
                uint32_t first = s.getPixel(x1, y);
                diagOut("rgb[%d] rgb1[%d]\n", static_cast<int>(first), static_cast<int>(corner));
                // With skipEqualRows, a row whose pixel at x1 matches the corner is left alone.
                // Row y1 itself always matches, so it is never filtered.
                if (first == corner) {
                    diagOut("Found Equal\n");
                    continue;
                }
            }
            for (int x = left; x <= right; ++x) {
                int r, g, b;
                s.colorToRGB(s.getPixel(x, y), r, g, b);
                r = (r * factor) >> 7, g = (g * factor) >> 7, b = (b * factor) >> 7;
                int largest = std::max({r, g, b});
                // Scales all three channels by the largest instead of cutting each at 255, which
                // keeps the hue. With factor 192, (200, 100, 50) becomes (300, 150, 75) and then
                // (255, 127, 63).
                if (largest > 255) r = r * 255 / largest, g = g * 255 / largest, b = b * 255 / largest;
                uint32_t value = s.rgbColor(r, g, b);
                currentColor_.setValue(value);
                s.setColor(value);
                s.putPixel(x, y);
            }
        }
    }
    endDirectAccess();
    frameDirty_ = 1;
}

void MGL_GraphicsSystem::brightenRect(int x1, int y1, int x2, int y2, int amount) {
    filterRect(x1, y1, x2, y2, amount + 128, false);
}

void MGL_GraphicsSystem::brightenRectRows(int x1, int y1, int x2, int y2, int amount, int extra) {
    (void)extra;
    filterRect(x1, y1, x2, y2, amount + 128, true);
}

// An amount of 64 halves the brightness and 128 gives black; a larger amount would make the factor
// negative.
void MGL_GraphicsSystem::darkenRect(int x1, int y1, int x2, int y2, int amount) {
    filterRect(x1, y1, x2, y2, 128 - amount, false);
}

// Sized like the render surface, so renderWidth_ and renderHeight_ must be set first. Equal sizes
// let layer and render surface share the same coordinates.
void MGL_GraphicsSystem::createLayerDC() {
    layer_ = Surface::create(renderWidth_, renderHeight_, 16, pixelFormat_);
    if (!layer_) kitFatalError("Unable to create layer 0 DC!");
}

// Forgets the layer number, so the next beginLayer with a number other than 0 counts as a new
// layer and asks for a full redraw.
void MGL_GraphicsSystem::resetLayer() {
    layerId_ = 0;
    layerOffsetX_ = layerOffsetY_ = 0;
    layerActive_ = 0;
}

// Redirects drawing to the layer surface and works out how much of its content can be reused:
// nothing for a new layer or area, everything when the offsets are also the same, and a shifted
// part when only the offsets changed.
void MGL_GraphicsSystem::beginLayer(int layer, int offsetX, int offsetY, int x, int y, int width,
                                    int height) {
    layerActive_ = 1;
    if (layer_) current_ = layer_.get();
    bool same =
        layer == layerId_ && x == layerX_ && y == layerY_ && width == layerWidth_ && height == layerHeight_;
    if (!same) {
        layerId_ = layer;
        layerX_ = x, layerY_ = y, layerWidth_ = width, layerHeight_ = height;
        layerOffsetX_ = offsetX, layerOffsetY_ = offsetY;
        layerFullRedraw_ = 1;
        layerUnchanged_ = 0;
        return;
    }
    if (offsetX == layerOffsetX_ && offsetY == layerOffsetY_) {
        layerFullRedraw_ = 0;
        layerUnchanged_ = 1;
        return;
    }
    // A view scrolled from offset 100 to 110 has dx = 10. With x = 0 and width = 640, columns
    // 10..639 move to 0 and layerValid_ spans 0..629; with dx = -10, columns 0..629 move to 10 and
    // it spans 10..639.
    int dx = offsetX - layerOffsetX_, dy = offsetY - layerOffsetY_;
    int srcLeft, srcTop;
    if (dx > 0) {
        srcLeft = x + dx;
        layerValid_.left = x, layerValid_.right = x + width - dx - 1;
    } else {
        srcLeft = x;
        layerValid_.left = x - dx, layerValid_.right = x + width - 1;
    }
    if (dy > 0) {
        srcTop = y + dy;
        layerValid_.top = y, layerValid_.bottom = y + height - dy - 1;
    } else {
        srcTop = y;
        layerValid_.top = y - dy, layerValid_.bottom = y + height - 1;
    }
    if (layer_)
        layer_->blockCopy(*layer_, srcLeft, srcTop, srcLeft + width - std::abs(dx),
                          srcTop + height - std::abs(dy), layerValid_.left, layerValid_.top);
    layerOffsetX_ = offsetX, layerOffsetY_ = offsetY;
    layerFullRedraw_ = 0;
    layerUnchanged_ = 0;
}

// Copies the layer's area back even if nothing was drawn into it, since the render surface may
// have been drawn over since. Drawing then returns to the render surface, whichever was current
// before beginLayer. No dirty rectangle is added here.
void MGL_GraphicsSystem::endLayer() {
    if (layer_ && render_)
        render_->blockCopy(*layer_, layerX_, layerY_, layerX_ + layerWidth_, layerY_ + layerHeight_, layerX_,
                           layerY_);
    frameDirty_ = 1;
    useRenderDC();
    layerActive_ = 0;
}

int MGL_GraphicsSystem::layerNeedsDraw(int x, int y, int width, int height) {
    int answer;
    // Outside beginLayer and endLayer the answer is 0 and is not counted.
    if (!layerActive_) return 0;
    bool inside = x >= layerX_ && y >= layerY_ && x + width <= layerX_ + layerWidth_ &&
                  y + height <= layerY_ + layerHeight_;
    // A rectangle that sticks out of the layer's area, even partly, is always drawn, as is
    // everything after a full redraw was asked for.
    if (!inside || layerFullRedraw_) {
        answer = 1;
    } else if (layerUnchanged_) {
        answer = 0;
    } else {
        int l = std::max(x, layerX_), t = std::max(y, layerY_);
        int r = std::min(x + width - 1, layerX_ + layerWidth_ - 1),
            b = std::min(y + height - 1, layerY_ + layerHeight_ - 1);
        bool within = l >= layerValid_.left && r <= layerValid_.right && t >= layerValid_.top &&
                      b <= layerValid_.bottom;
        answer = within ? 1 : 0;
    }
    ++layerAnswers[answer];
    return answer;
}

// Writes 256 palette entries as they lie in memory. A null surface or a file that cannot be opened
// ends it silently.
void MGL_GraphicsSystem::savePalette(Surface* surface, const char* fileName) {
    if (!surface) return;
    FILE* f = openFile(fileName, "wb");
    if (!f) return;
    std::fwrite(surface->palette(), sizeof(PaletteEntry), 256, f);
    std::fclose(f);
}

// Brings up the system's own window and the default colours without calling setUpSurfaces, so no
// render or scratch surface is made here.
void MGL_GraphicsSystem::initStandalone() {
    // The kit starts on the folder three levels up; nothing here reads files through it.
    startKit();
    createOwnWindow();
    if (window_) window_->show();
    pumpMessages();
    makeDefaultColors();
}
