/*
 * Shows 16-bit frames in a wx window and turns wx input into HostEvents calls. present converts
 * pixels into display_ and marks the rectangle dirty; the paint event that follows copies display_
 * to the screen, so new pixels show once events are handled. WxSession::pump handles them, called
 * by the program itself because no main loop runs. The session must be up while windows exist, as
 * even their destructor calls into wx.
 */
#include "platform/ui/wx/WxHostWindow.h"

#include <wx/evtloop.h>
#include <wx/rawbmp.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/MenuModel.h"
#include "platform/ui/wx/WxKeys.h"

namespace {
bool sessionUp = false;

void sleepFor(uint32_t ms) {
    wxMilliSleep(ms);
}
wxGUIEventLoop* loop = nullptr;

// 5:6:5 to 0x00RRGGBB, each channel widened by repeating its high bits.
const std::vector<uint32_t>& table565() {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(65536);
        for (uint32_t v = 0; v < 65536; ++v) {
            uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            // The repeated high bits let full intensity reach 255: 31 gives 248 | 7. Pixel 0x8410
            // splits into 16, 32, 16 and becomes 132, 130, 132, that is 0x848284.
            r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
            t[v] = (r << 16) | (g << 8) | b;
        }
        return t;
    }();
    return table;
}

std::unique_ptr<HostWindow> makeWx(const char* title, int width, int height) {
    if (!WxSession::start()) return nullptr;
    return std::make_unique<WxHostWindow>(title, width, height);
}
}  // namespace

// --- WxSession ---

bool WxSession::start() {
    if (sessionUp) return true;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    static int argc = 1;
    static char name[] = "orrin";
    static char* argv[] = {name, nullptr};
    // Set before wxEntryStart, which then uses this app object instead of creating one;
    // wxEntryCleanup deletes it.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return false;
    wxTheApp->CallOnInit();
    loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(loop);
    sessionUp = true;
    return true;
}

bool WxSession::isStarted() {
    return sessionUp;
}

void WxSession::pump() {
    if (!sessionUp) return;
    // Bounded, so that a window that keeps invalidating itself cannot hold the caller.
    for (int i = 0; i < 10000 && loop->Pending(); ++i) loop->Dispatch();
    // Queued CallAfter calls and idle handlers are normally run by wx's main loop, so they are run
    // by hand here.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

void WxSession::waitForEvents(uint32_t ms) {
    if (!sessionUp) {
        sleepFor(ms);
        return;
    }
    // Returns with the event still queued; handling it is left to pump.
    if (loop->Pending()) return;
    loop->DispatchTimeout(ms);
}

void WxSession::wake() {
    if (sessionUp) wxWakeUpIdle();
}

void WxSession::stop() {
    if (!sessionUp) return;
    // Waiting events are handled while the loop still exists. wx must then let go of the loop
    // before it is deleted, and cleanup follows because it tears down the library the earlier
    // steps use.
    pump();
    wxEventLoopBase::SetActive(nullptr);
    delete loop;
    loop = nullptr;
    wxEntryCleanup();
    sessionUp = false;
}

void useWxHostWindows() {
    setHostWindowFactory(makeWx);
}

// --- The client area ---

class WxClientArea : public wxWindow {
public:
    // wxWANTS_CHARS brings keys such as Tab and Enter to the handlers below instead of leaving
    // them to dialog navigation. The handlers ask owner_ for the listener afresh, since it may be
    // null or replaced between events.
    WxClientArea(wxWindow* parent, WxHostWindow* owner, const wxSize& size)
        : wxWindow(parent, wxID_ANY, wxPoint(0, 0), size, wxWANTS_CHARS | wxBORDER_NONE), owner_(owner) {
        // Stops wx from erasing the background before a paint, which would flicker; paint must
        // therefore cover its whole update region.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { owner_->paint(); });
        Bind(wxEVT_KEY_DOWN, &WxClientArea::onKeyDown, this);
        Bind(wxEVT_KEY_UP, &WxClientArea::onKeyUp, this);
        Bind(wxEVT_CHAR, &WxClientArea::onChar, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            // The event is not skipped, so wx's default focus change does not happen and the focus
            // is taken here; key events need it.
            SetFocus();
            if (HostEvents* ev = owner_->events()) ev->leftButtonDown(e.GetX(), e.GetY());
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            if (HostEvents* ev = owner_->events()) ev->leftButtonUp(e.GetX(), e.GetY());
        });
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
            if (HostEvents* ev = owner_->events()) ev->rightButtonDown(e.GetX(), e.GetY());
        });
        Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
            if (HostEvents* ev = owner_->events()) ev->rightButtonUp(e.GetX(), e.GetY());
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (HostEvents* ev = owner_->events()) ev->mouseMove(e.GetX(), e.GetY());
        });
    }
    bool AcceptsFocus() const override { return true; }

private:
    // A key with Alt held belongs to the menu bar and the frame's accelerators (Alt+G opens the
    // Game menu), not to the game: it goes on unhandled.
    static bool forTheMenus(const wxKeyEvent& e) { return e.AltDown() && !e.ControlDown(); }
    void onKeyDown(wxKeyEvent& e) {
        if (forTheMenus(e)) {
            e.Skip();
            return;
        }
        int vk = virtualKeyFromWx(e.GetKeyCode());
        if (vk > 0 && vk < 256) {
            // False on the first press and true on auto-repeats, because only onKeyUp clears
            // held_.
            bool repeat = held_[vk];
            held_[vk] = true;
            if (HostEvents* ev = owner_->events()) ev->keyDown(vk, keyMessageFlags(repeat));
        }
        e.Skip();  // lets the character event follow
    }
    // Alt combinations are not turned away here as in onKeyDown: a key pressed alone but released
    // with Alt down must still clear held_, or its next press would count as a repeat.
    void onKeyUp(wxKeyEvent& e) {
        int vk = virtualKeyFromWx(e.GetKeyCode());
        if (vk > 0 && vk < 256) {
            held_[vk] = false;
            if (HostEvents* ev = owner_->events()) ev->keyUp(vk, keyMessageFlags(true));
        }
    }
    void onChar(wxKeyEvent& e) {
        if (forTheMenus(e)) {
            e.Skip();
            return;
        }
        int c = e.GetUnicodeKey();
        // Keys without a character fall back to their wx code. Special keys such as F1 lie above
        // 255 and are dropped, as are characters beyond it: 233 passes, 256 does not.
        if (c == WXK_NONE) c = e.GetKeyCode();
        if (c > 0 && c < 256)
            if (HostEvents* ev = owner_->events()) ev->charInput(c, 1);
    }

    WxHostWindow* owner_;
    bool held_[256] = {};
};

// --- WxHostWindow ---

WxHostWindow::WxHostWindow(const char* title, int width, int height) {
    WxSession::start();
    width = std::max(width, 1), height = std::max(height, 1);
    // wx owns the frame: the destructor ends it through Destroy, and area_ goes with it as its
    // child.
    frame_ = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title ? title : ""), wxPoint(0, 0),
                         wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    area_ = new WxClientArea(frame_, this, wxSize(width, height));
    frame_->SetClientSize(width, height);
    frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        // A wx id is FIRST_MENU_ID plus an index into menuIds_, so 6002 gives slot 2. Ids outside
        // that range are ignored.
        size_t slot = static_cast<size_t>(e.GetId() - FIRST_MENU_ID);
        if (events_ && e.GetId() >= FIRST_MENU_ID && slot < menuIds_.size()) events_->command(menuIds_[slot]);
    });
    frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (events_ && e.CanVeto()) {
            e.Veto();
            events_->closeRequested();
        } else {
            e.Skip();
        }
    });
    area_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        if (events_) events_->focusGained();
        e.Skip();
    });
    area_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // Done before resized, so that a listener presenting from there already has a bitmap of
        // the new size.
        fitDisplay(e.GetSize().GetWidth(), e.GetSize().GetHeight());
        if (events_) events_->resized(e.GetSize().GetWidth(), e.GetSize().GetHeight());
        e.Skip();
    });
    display_ = std::make_unique<wxBitmap>(width, height, 24);
    // A new window shows black until something is presented.
    wxMemoryDC dc(*display_);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
}

WxHostWindow::~WxHostWindow() {
    // Destroy may put the deletion off; the pump lets wx finish it while the members used by the
    // handlers still exist.
    if (frame_) frame_->Destroy();
    WxSession::pump();
}

wxWindow* WxHostWindow::clientWindow() const {
    return area_;
}

void WxHostWindow::clientSize(int& width, int& height) const {
    area_->GetClientSize(&width, &height);
}

void WxHostWindow::position(int& x, int& y) const {
    frame_->GetPosition(&x, &y);
}

void WxHostWindow::clientOrigin(int& x, int& y) const {
    wxPoint p = area_->ClientToScreen(wxPoint(0, 0));
    x = p.x, y = p.y;
}

// x and y place the frame, decorations included, while width and height are those of the client
// area; moveOuter takes all four for the frame.
void WxHostWindow::move(int x, int y, int width, int height, bool repaint) {
    width = std::max(width, 1), height = std::max(height, 1);
    frame_->Move(x, y);
    frame_->SetClientSize(width, height);
    // The area and the bitmap are resized at once instead of on a later size event, so a present
    // straight after move is clipped to the new size.
    area_->SetSize(0, 0, width, height);
    fitDisplay(width, height);
    if (repaint) area_->Refresh(false);
}

void WxHostWindow::fitDisplay(int width, int height) {
    width = std::max(width, 1), height = std::max(height, 1);
    if (display_->GetWidth() != width || display_->GetHeight() != height) {
        auto resized = std::make_unique<wxBitmap>(width, height, 24);
        wxMemoryDC to(*resized);
        to.SetBackground(*wxBLACK_BRUSH);
        to.Clear();
        wxMemoryDC from(*display_);
        // Keeps the old picture at the top left. From 640×480 to 800×600 the 160 new columns and
        // 120 new rows stay black; when shrinking, the excess is cut.
        to.Blit(0, 0, std::min(width, display_->GetWidth()), std::min(height, display_->GetHeight()), &from,
                0, 0);
        // Both bitmaps must leave their DCs before the assignment, which deletes the old one.
        to.SelectObject(wxNullBitmap);
        from.SelectObject(wxNullBitmap);
        display_ = std::move(resized);
    }
}

uint32_t WxHostWindow::rgb888(uint16_t pixel) {
    return table565()[pixel];
}

// stride counts pixels but outStride bytes, at least 3 * width if rows are not to overlap. Nothing
// is clipped: both buffers must hold the whole rectangle.
void WxHostWindow::convertRect(const uint16_t* image, int stride, int width, int height, uint8_t* out,
                               int outStride) {
    const uint32_t* t = table565().data();
    for (int row = 0; row < height; ++row) {
        const uint16_t* src = image + static_cast<size_t>(row) * stride;
        uint8_t* dst = out + static_cast<size_t>(row) * outStride;
        for (int col = 0; col < width; ++col, dst += 3) {
            uint32_t c = t[src[col]];
            dst[0] = static_cast<uint8_t>(c >> 16);
            dst[1] = static_cast<uint8_t>(c >> 8);
            dst[2] = static_cast<uint8_t>(c);
        }
    }
}

// image points to the top left of the whole frame, not of the rectangle: its pixel (x, y) lands on
// (x, y) of the window. The call is counted even when nothing is drawn.
void WxHostWindow::present(const uint16_t* image, int stride, int x, int y, int width, int height) {
    ++presents_;
    // Clips to the bitmap: x = -10 with width 50 leaves columns 0 to 39.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, display_->GetWidth()), y1 = std::min(y + height, display_->GetHeight());
    if (!image || x1 <= x0 || y1 <= y0) return;
    {
        wxNativePixelData data(*display_, wxPoint(x0, y0), wxSize(x1 - x0, y1 - y0));
        if (!data) return;
        const uint32_t* t = table565().data();
        wxNativePixelData::Iterator p(data);
        for (int row = y0; row < y1; ++row) {
            wxNativePixelData::Iterator rowStart = p;
            const uint16_t* src = image + static_cast<size_t>(row) * stride;
            for (int col = x0; col < x1; ++col, ++p) {
                uint32_t c = t[src[col]];
                p.Red() = static_cast<unsigned char>(c >> 16);
                p.Green() = static_cast<unsigned char>(c >> 8);
                p.Blue() = static_cast<unsigned char>(c);
            }
            // Back to the start of the row, then one row down; OffsetY accounts for any padding
            // between rows.
            p = rowStart;
            p.OffsetY(data, 1);
        }
    }
    area_->RefreshRect(wxRect(x0, y0, x1 - x0, y1 - y0), false);
}

void WxHostWindow::paint() {
    {
        wxPaintDC dc(area_);
        wxMemoryDC source(*display_);
        for (wxRegionIterator it(area_->GetUpdateRegion()); it; ++it) {
            wxRect r = it.GetRect();
            dc.Blit(r.x, r.y, r.width, r.height, &source, r.x, r.y);
        }
        // display_ has to be free of the DC before painted is called, since a present from there
        // writes into it.
        source.SelectObject(wxNullBitmap);
    }
    ++paints_;
    // Told once the paint is over, so that the listener may present or move the window.
    if (events_) events_->painted();
}

void WxHostWindow::invalidate() {
    area_->Refresh(false);
}

bool WxHostWindow::isKeyDown(int virtualKey) const {
    // Asks wx for the state at this moment instead of using held_, which can miss a release that
    // went to another window. A code without a wx key (-1) counts as up.
    int key = wxKeyFromVirtual(virtualKey);
    return key >= 0 && wxGetKeyState(static_cast<wxKeyCode>(key));
}

void WxHostWindow::show() {
    frame_->Show(true);
}

void WxHostWindow::hide() {
    frame_->Show(false);
}

// Reads the screen, so paints still waiting are not in the picture. pixels needs room for width *
// height values and is left untouched when the result is false.
bool WxHostWindow::capture(uint32_t* pixels, int width, int height) const {
    wxClientDC screen(area_);
    wxBitmap shot(width, height, 24);
    {
        wxMemoryDC into(shot);
        if (!into.Blit(0, 0, width, height, &screen, 0, 0)) return false;
        into.SelectObject(wxNullBitmap);
    }
    wxImage image = shot.ConvertToImage();
    if (!image.IsOk()) return false;
    const unsigned char* rgb = image.GetData();
    for (int i = 0; i < width * height; ++i)
        pixels[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return true;
}

void WxHostWindow::setTitle(const char* title) {
    frame_->SetTitle(wxString::FromUTF8(title ? title : ""));
}

std::string WxHostWindow::title() const {
    return frame_->GetTitle().utf8_string();
}

void WxHostWindow::setMenuBar(const MenuBar* model) {
    wxMenuBar* old = frame_->GetMenuBar();
    // The frame does not delete a replaced bar, so the bar is detached first and then deleted
    // here.
    frame_->SetMenuBar(nullptr);
    delete old;
    frame_->SetAcceleratorTable(wxNullAcceleratorTable);
    if (!model) return;
    // wx wants small ids of its own: the model's ids are kept beside them.
    menuIds_.clear();
    // A model id seen before keeps its slot, so a menu item and its accelerator raise the same
    // command: ids 40, 7, 40 become 6000, 6001, 6000.
    auto wxIdOf = [this](int id) {
        for (size_t i = 0; i < menuIds_.size(); ++i)
            if (menuIds_[i] == id) return FIRST_MENU_ID + static_cast<int>(i);
        menuIds_.push_back(id);
        return FIRST_MENU_ID + static_cast<int>(menuIds_.size()) - 1;
    };
    auto* bar = new wxMenuBar;
    for (const MenuPopup& popup : model->popups) {
        auto* menu = new wxMenu;
        for (const MenuItem& item : popup.items) {
            if (item.id == 0)
                menu->AppendSeparator();
            else
                menu->Append(wxIdOf(item.id), wxString::FromUTF8(item.text));
        }
        bar->Append(menu, wxString::FromUTF8(popup.title));
    }
    frame_->SetMenuBar(bar);
    std::vector<wxAcceleratorEntry> entries;
    for (const Accelerator& a : model->accelerators) {
        int flags = (a.modifiers & ACCEL_SHIFT ? wxACCEL_SHIFT : 0) |
                    (a.modifiers & ACCEL_CTRL ? wxACCEL_CTRL : 0) |
                    (a.modifiers & ACCEL_ALT ? wxACCEL_ALT : 0);
        int key = wxKeyFromVirtual(a.virtualKey);
        // Virtual keys without a wx key come back as -1 and are left out.
        if (key > 0) entries.emplace_back(flags, key, wxIdOf(a.id));
    }
    if (!entries.empty())
        frame_->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void WxHostWindow::enableMenu(int position, bool enabled) {
    wxMenuBar* bar = frame_->GetMenuBar();
    if (bar && position >= 0 && position < static_cast<int>(bar->GetMenuCount()))
        bar->EnableTop(position, enabled);
}

bool WxHostWindow::isMenuEnabled(int position) const {
    wxMenuBar* bar = frame_->GetMenuBar();
    return bar && position >= 0 && position < static_cast<int>(bar->GetMenuCount()) &&
           bar->IsEnabledTop(position);
}

void WxHostWindow::setCursorKind(int kind) {
    // The view's four pointer shapes, by kind; anything else is the plain arrow.
    static const wxStockCursor shapes[] = {wxCURSOR_ARROW, wxCURSOR_HAND, wxCURSOR_CROSS, wxCURSOR_BULLSEYE,
                                           wxCURSOR_SIZING};
    area_->SetCursor(wxCursor(kind >= 1 && kind <= 4 ? shapes[kind] : wxCURSOR_ARROW));
}

void WxHostWindow::setFixedFrame() {
    frame_->SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
}

void WxHostWindow::setFullScreen(bool on) {
    frame_->SetWindowStyleFlag(on ? wxBORDER_NONE : wxDEFAULT_FRAME_STYLE);
    frame_->Refresh();
}

void WxHostWindow::raise() {
    frame_->Raise();
    area_->SetFocus();
}

void WxHostWindow::outerSize(int& width, int& height) const {
    frame_->GetSize(&width, &height);
}

// Sizes the frame with its decorations; the client area and display_ follow through the size
// event.
void WxHostWindow::moveOuter(int x, int y, int width, int height) {
    frame_->SetSize(x, y, std::max(width, 1), std::max(height, 1));
}
