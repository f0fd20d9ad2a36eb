// The window a graphics system draws into. Stands in for the desktop window the client's views
// and dialogs live in: its client size and place, the RGB 5:6:5 image it shows, repaint requests,
// the message pump and the keyboard state. A host owns no drawing state of its own beyond the
// presented image; the graphics library keeps its back buffers itself.
//
// The headless host (HeadlessWindow) keeps the presented image in memory and lets tests set the
// key state; a desktop host comes with the widget set. Hosts are used on one thread only.
#pragma once

#include <cstdint>
#include <memory>

class HostEvents;
struct MenuBar;

class HostWindow {
public:
    virtual ~HostWindow() = default;

    // The size of the drawable client area.
    virtual void clientSize(int& width, int& height) const = 0;
    // Top-left corner of the window, in screen pixels.
    virtual void position(int& x, int& y) const = 0;
    // Places the window; width and height are the client area's new size.
    virtual void move(int x, int y, int width, int height, bool repaint) = 0;
    // Shows the rectangle (x, y, width, height) of an RGB 5:6:5 image at the same place of the
    // window. stride is the image's row length in pixels; the rectangle lies inside the image.
    virtual void present(const uint16_t* image, int stride, int x, int y, int width, int height) = 0;
    // Asks for the whole window to be painted again.
    virtual void invalidate() = 0;
    // Handles every message waiting for the window's thread, then returns.
    virtual void pumpMessages() = 0;
    // True while the key (virtual-key code: 16 Shift, 17 Control, 18 Alt, ...) is held now.
    virtual bool isKeyDown(int virtualKey) const = 0;
    virtual void show() = 0;
    // Takes the window off the screen; show() brings it back.
    virtual void hide() {}
    // Where the window's input goes (hosts that have input); null drops it.
    virtual void setEvents(HostEvents* events) { (void)events; }

    // A top-level window's frame. Hosts without decorations (child areas, the headless host)
    // only remember what they were told.
    virtual void setTitle(const char* title) { (void)title; }
    // The menu bar and accelerators (copied); null removes both.
    virtual void setMenuBar(const MenuBar* bar) { (void)bar; }
    // Greys (false) or enables the pop-up at that position of the menu bar.
    virtual void enableMenu(int position, bool enabled) { (void)position, (void)enabled; }
    // 0 the default arrow, 1..4 the four pointer shapes of the client's view.
    virtual void setCursorKind(int kind) { (void)kind; }
    // Without caption, borders and sizing frame (true), or back to a sizable frame (false).
    virtual void setFullScreen(bool on) { (void)on; }
    // Brings the window to the front and gives it the keyboard focus.
    virtual void raise() {}
    // The whole window (frame and menu bar included): where it is and how big, and placing it
    // by that size. Hosts without a frame treat the client area as the window.
    virtual void outerSize(int& width, int& height) const { clientSize(width, height); }
    virtual void moveOuter(int x, int y, int width, int height) { move(x, y, width, height, true); }
    // The client area's top-left corner on the screen.
    virtual void clientOrigin(int& x, int& y) const { position(x, y); }
};

// The screen the windows live on.
void desktopSize(int& width, int& height);

// Makes top-level windows for code that opens its own (title, client width, client height).
using HostWindowFactory = std::unique_ptr<HostWindow> (*)(const char* title, int width, int height);
// Null restores the headless factory. Returns the previous one.
HostWindowFactory setHostWindowFactory(HostWindowFactory factory);
std::unique_ptr<HostWindow> createHostWindow(const char* title, int width, int height);
