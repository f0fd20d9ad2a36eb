/*
 * Gives a numbered graphics system a native window of its own and passes that window's mouse and
 * key events to it. It works in two stages: create makes and shows the window, and the first paint
 * attaches the graphics system and draws. close undoes both, with hooks for derived windows after
 * attaching and before closing. Two such windows follow: the control window on system 1 and the
 * game screens on system 2, whose pages the hot keys switch.
 */
#include "client/dialogs/ScreenWindowHost.h"

#include "OrrinClient/ClientGlobals.h"
#include "platform/ui/HostWindow.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"

namespace {
constexpr int KEY_ENTER = 13, KEY_ESCAPE = 27;
}  // namespace

ScreenWindowHost::ScreenWindowHost(const char* title, int system, int width, int height)
    : title_(title), system_(system), width_(width), height_(height) {}

ScreenWindowHost::~ScreenWindowHost() {
    // The system must not keep a window that goes with this object.
    if (MGL_GraphicsSystem* gs = graphicsSystemFor(system_))
        if (window_ && gs->getWindowHandle() == window_.get()) {
            gs->release();
            gs->setWindow(0, 0, nullptr);
        }
    // The window must not call back into an object that is going away.
    if (window_) window_->setEvents(nullptr);
}

bool ScreenWindowHost::create() {
    if (open_) return false;
    closed_.reset();
    window_ = createHostWindow(title_, width_, height_);
    if (!window_) return false;
    // Set before show, because paint does nothing while open_ is false.
    open_ = true;
    window_->setEvents(this);
    window_->show();
    return true;
}

void ScreenWindowHost::close() {
    if (!open_) return;
    // Runs first, while the window is still open and its system still bound.
    closingHook();
    if (MGL_GraphicsSystem* gs = graphicsSystemFor(system_)) {
        if (attached_ || gs->getWindowHandle() == window_.get()) {
            gs->release();
            gs->setWindow(0, 0, nullptr);
        }
    }
    attached_ = false;
    open_ = false;
    window_->setEvents(nullptr);
    window_->hide();
    // close can run inside one of the window's own events, such as keyDown, so the window is only
    // put aside here and freed by the next create.
    closed_ = std::move(window_);
}

void ScreenWindowHost::paint() {
    if (!open_ || attached_) return;
    MGL_GraphicsSystem* gs = graphicsSystemFor(system_);
    // Without a system attached_ stays false, so a later paint tries again.
    if (!gs) return;
    gs->createWindowedDC(window_.get(), 0, 0);
    gs->attachWindow(width_, height_, window_.get());
    setGraphicsSystem(system_);
    attachedHook();
    // Selected again because the hook may have switched to another system.
    setGraphicsSystem(system_);
    gs->updateWidgets();
    gs->refresh();
    attached_ = true;
}

void ScreenWindowHost::keyDown(int virtualKey, int) {
    if (virtualKey == KEY_ENTER || virtualKey == KEY_ESCAPE)
        close();
    else
        hotKey(virtualKey);
}

// The selected system is shared by the windows, so each event selects its own before passing
// anything on.
void ScreenWindowHost::routeButtons() const {
    setGraphicsSystem(system_);
}

void ScreenWindowHost::leftButtonDown(int x, int y) {
    routeButtons();
    graphicsSystemFor(system_)->leftButtonDown(x, y);
}

void ScreenWindowHost::leftButtonUp(int x, int y) {
    routeButtons();
    graphicsSystemFor(system_)->leftButtonUp(x, y);
}

void ScreenWindowHost::rightButtonDown(int x, int y) {
    routeButtons();
    graphicsSystemFor(system_)->rightButtonDown(x, y);
}

void ScreenWindowHost::rightButtonUp(int x, int y) {
    routeButtons();
    graphicsSystemFor(system_)->rightButtonUp(x, y);
}

void ScreenWindowHost::mouseMove(int x, int y) {
    setGraphicsSystem(system_);
    graphicsSystemFor(system_)->mouseMove(x, y);
}

// --- The control window ---

CDlgControl::CDlgControl() : ScreenWindowHost("Control Window", 1, 152, 506) {}

void CDlgControl::attachedHook() {
    ClientGlobals& g = clientGlobals();
    if (g.scrMain) g.showScreen(g.scrMain.get(), 1);
}

// --- The game-screens window ---

CDlgScreens::CDlgScreens() : ScreenWindowHost("Orrindel Game Screens", 2, 646, 506) {}

void CDlgScreens::closingHook() {
    clientGlobals().applyPendingPoints();
}

void CDlgScreens::toggle(int screen) {
    // Asking for the page already on show closes the window.
    if (isOpen() && page == screen) {
        close();
        return;
    }
    ClientGlobals& g = clientGlobals();
    QEL_Screen* shown = screen == HERO       ? static_cast<QEL_Screen*>(g.scrHero.get())
                        : screen == BACKPACK ? static_cast<QEL_Screen*>(g.scrBackpack.get())
                                             : static_cast<QEL_Screen*>(g.scrCharStats.get());
    g.showScreen(shown, 2);
    page = screen;
}

void CDlgScreens::hotKey(int virtualKey) {
    switch (virtualKey) {
        case 'B':
            // Going from the stats to the backpack leaves the window open, so closingHook does not
            // run and the points are applied here.
            if (isOpen() && page == STATS) clientGlobals().applyPendingPoints();
            toggle(BACKPACK);
            return;
        case 'H':
            toggle(HERO);
            return;
        case 'S':
            toggle(STATS);
            return;
        case 'M':
            if (HostWindow* main = clientGlobals().mainFrame) main->raise();
            return;
        default:
            return;
    }
}
