/*
 * Drives real wx windows from a test and observes the outcome. Input takes one of two routes:
 * xdotool acts on the display from outside, while the post functions change a control and queue
 * the matching event. Either way the handlers run when events are pumped, so a test normally acts
 * and then calls waitFor on the expected effect. controlText and saveWindowPng read back the
 * state.
 */
#include "tests/support/wx/GuiTestKit.h"

#include <sys/stat.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/window.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxHostWindow.h"

void WxSessionEnvironment::SetUp() {
    ASSERT_TRUE(WxSession::start()) << "no display (run under xvfb-run)";
}

void WxSessionEnvironment::TearDown() {
    WxSession::stop();
}

bool waitFor(const std::function<bool()>& condition, uint32_t timeoutMs) {
    uint32_t start = tickCount();
    while (!condition()) {
        // The signed difference of two ticks is compared, not the ticks themselves, so the wait
        // does not depend on the counter's absolute value. The condition is tested first, so it is
        // checked at least once.
        if (tickDiff(tickCount(), start) > static_cast<int32_t>(timeoutMs)) return false;
        WxSession::pump();
        sleepMs(1);
    }
    return true;
}

int xdotool(const std::string& args) {
    return std::system(("xdotool " + args).c_str());
}

int xdotoolPumping(const std::string& args) {
    std::atomic<int> status{-1};
    std::atomic<bool> done{false};
    // xdotool blocks until it ends, so it runs on a second thread while wx events stay on the
    // calling one. The captured locals outlive the thread because of the join below.
    std::thread run([&] {
        status = xdotool(args);
        // Set after status, so once the loop sees done the exit status is already stored.
        done = true;
    });
    while (!done) {
        WxSession::pump();
        sleepMs(1);
    }
    run.join();
    return status;
}

bool clickWindow(wxWindow* window) {
    wxRect r = window->GetScreenRect();
    // Screen coordinates, as xdotool expects: a window at 100,50 of size 80 by 20 is clicked at
    // 140,60.
    wxPoint mid = r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
    return xdotool("mousemove --sync " + std::to_string(mid.x) + " " + std::to_string(mid.y) + " click 1") ==
           0;
}

wxWindow* findControl(wxWindow* top, int controlId) {
    return top ? top->FindWindow(wxIdOf(controlId)) : nullptr;
}

namespace {
void queueCommand(wxWindow* control, wxEventType type, int value, const wxString& text = wxString()) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    event.SetString(text);
    // QueueEvent takes ownership and delivers later, so it needs a heap copy; the local event is
    // gone by then.
    control->GetEventHandler()->QueueEvent(event.Clone());
}
}  // namespace

bool postButtonClick(wxWindow* top, int controlId) {
    wxWindow* control = findControl(top, controlId);
    if (!control) return false;
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        // SetValue sends no event in wx, so the state is changed first and the event queued by
        // hand with the new value.
        box->SetValue(!box->GetValue());
        queueCommand(control, wxEVT_CHECKBOX, box->GetValue());
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        queueCommand(control, wxEVT_RADIOBUTTON, 1);
    } else {
        queueCommand(control, wxEVT_BUTTON, 0);
    }
    return true;
}

bool postSelection(wxWindow* top, int controlId, int index) {
    wxWindow* control = findControl(top, controlId);
    // A missing control is null here; both casts then give null and the check below returns false.
    if (auto* view = dynamic_cast<wxListCtrl*>(control)) {
        if (index < 0 || index >= view->GetItemCount()) return false;
        // The list view announces a selection it is given as one made by a person.
        view->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        return true;
    }
    auto* items = dynamic_cast<wxControlWithItems*>(control);
    if (!items || index < 0 || index >= static_cast<int>(items->GetCount())) return false;
    items->SetSelection(index);
    // List box is the fallback. The combo box test comes last so that it wins where wx derives
    // wxComboBox from wxChoice.
    wxEventType type = wxEVT_LISTBOX;
    if (control->IsKindOf(wxCLASSINFO(wxChoice))) type = wxEVT_CHOICE;
    if (control->IsKindOf(wxCLASSINFO(wxComboBox))) type = wxEVT_COMBOBOX;
    queueCommand(control, type, index, items->GetString(index));
    return true;
}

std::string controlText(wxWindow* top, int controlId) {
    wxWindow* control = findControl(top, controlId);
    return control ? pullControlText(control) : std::string();
}

std::string saveWindowPng(wxWindow* window, const std::string& name) {
    // Registered once per process; wx owns the handler afterwards.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxRect r = window->GetScreenRect();
    if (r.width <= 0 || r.height <= 0) return std::string();
    wxBitmap shot(r.width, r.height, 24);
    {
        // Copies from the screen, not the window, so anything covering the window appears in the
        // picture too.
        wxScreenDC screen;
        wxMemoryDC into(shot);
        if (!into.Blit(0, 0, r.width, r.height, &screen, r.x, r.y)) return std::string();
        // The bitmap must be released from the memory DC before it is converted below.
        into.SelectObject(wxNullBitmap);
    }
    // Null outside a running test, in which case the file name has no test prefix. Inside one,
    // "page" gives gui-output/Suite.Test.page.png.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = "gui-output";
    ::mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" +
                       (test ? std::string(test->test_suite_name()) + "." + test->name() + "." : "") + name +
                       ".png";
    if (!shot.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) return std::string();
    return path;
}
