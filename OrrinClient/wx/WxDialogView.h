// The desktop window of a client dialog, built from the dialog's template: a wxDialog whose
// client area shows the painted frame (DialogPainter: the background picture and the picture
// buttons, converted to 24-bit through WxHostWindow::rgb888) with the native labels, edits,
// check boxes, combo boxes and progress bars at their template rectangles on top, in the
// dialog's fonts (the desktop faces of client/dialogs) and colours (DialogFrame::ctlColor).
//
// The window holds no state of its own: what the player types, ticks or picks goes straight into
// the dialog's control state and handlers, and refresh() shows the control state again. Picture
// buttons are plain child windows that show their part of the painted frame and press the dialog
// button on a click. Enter runs the dialog's OK, Escape its Cancel, the close box its onClose.
// Control ids are the templates' numbers (WxControls: 1 and 2 are OK and Cancel).
#pragma once

#include <wx/dc.h>
#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/dialogs/DialogFrame.h"

class wxBitmap;
class wxPaintEvent;
class wxKeyEvent;
class wxCloseEvent;

class WxDialogView : public wxDialog, public DialogView {
public:
    WxDialogView(DialogFrame& dialog, wxWindow* parent);
    ~WxDialogView() override;

    void refresh() override;
    void repaint() override;
    void closeWindow() override;
    std::optional<PixelRect> screenRect() const override;
    void activate(int focusControl) override;

    DialogFrame& dialog() { return dialog_; }
    // Closed: the dialog has let go of the window, which only waits to be deleted.
    bool isClosing() const { return closing_; }
    // The window of a template control; null for an unknown id.
    wxWindow* controlWindow(int id) const;
    // The painted frame as shown (24-bit).
    const wxBitmap& frameBitmap() const { return *frame_; }
    // Draws a part of the painted frame (picture buttons).
    void drawFrame(wxDC& dc, int x, int y, int width, int height) const;

private:
    void build();
    // Where the dialog's placement puts the window.
    void place();
    void paintFrame();
    void onPaint(wxPaintEvent& e);
    void onCharHook(wxKeyEvent& e);
    void onClose(wxCloseEvent& e);
    void applyLook(wxWindow* w, const ControlSpec& entry);

    DialogFrame& dialog_;
    std::map<int, wxWindow*> controls_;
    std::unique_ptr<wxBitmap> frame_;
    std::vector<bool> paintedPressed_;
    std::vector<std::pair<int, std::string>> shownTips_;
    bool closing_ = false;
    std::vector<class wxTimer*> timers_;
};

// Runs the dialogs as desktop windows. While a modal dialog is open, tick runs every 10 ms
// (the client's turns go on underneath).
class WxDialogRunner : public DialogRunner {
public:
    int runModal(DialogFrame& dialog) override;
    void showModeless(DialogFrame& dialog) override;
    // The owner of the windows (the main frame's window); null for none.
    wxWindow* parent = nullptr;
    std::function<void()> tick;
};
