/*
 * Puts one control of each tested kind into a real wxFrame, stacked in a single column, and counts
 * the events that reach them in public fields that a test reads afterwards. The fixture's SetUp
 * builds the frame and waits until it is on the screen, because real clicks and focus need a
 * visible window. Between steps WxSession::pump handles what is pending.
 */
#include "tests/support/wx/KitTestFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "tests/support/wx/GuiTestKit.h"

KitTestFrame::KitTestFrame() {
    frame_ = new wxFrame(nullptr, wxID_ANY, "Kit", wxPoint(20, 20), wxSize(420, 460));
    auto* panel = new wxPanel(frame_);
    edit_ = new wxTextCtrl(panel, wxIdOf(EDIT), "", wxDefaultPosition, wxSize(300, -1));
    notes_ = new wxTextCtrl(panel, wxIdOf(NOTES), "", wxDefaultPosition, wxSize(300, 80), wxTE_MULTILINE);
    auto* button = new wxButton(panel, wxIdOf(BUTTON), "Press");
    auto* check = new wxCheckBox(panel, wxIdOf(CHECK), "Player Killers Allowed");
    auto* list = new wxListBox(panel, wxIdOf(LIST), wxDefaultPosition, wxSize(300, 90));
    list->Append("first");
    list->Append("second");
    list->Append("third");
    auto* view = new wxListCtrl(panel, wxIdOf(VIEW), wxDefaultPosition, wxSize(300, 120), wxLC_REPORT);
    view->InsertColumn(0, "Player Name", wxLIST_FORMAT_LEFT, 180);
    view->InsertItem(0, "Aldo");
    view->InsertItem(1, "Brin");

    auto* column = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* w : std::initializer_list<wxWindow*>{edit_, notes_, button, check, list, view})
        column->Add(w, 0, wxALL, 4);
    panel->SetSizer(column);
    frame_->Layout();

    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ++clicks;
        // Kept so that a test can tell which thread the handler ran on.
        clickThread = std::this_thread::get_id();
    });
    check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
        ++checks;
        checked = e.IsChecked();
    });
    list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
        ++listEvents;
        listSelection = e.GetInt();
    });
    view->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        ++viewEvents;
        viewSelection = static_cast<int>(e.GetIndex());
    });
    // wx sends wxEVT_TEXT for SetValue as well as for typing, so both count.
    edit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ++editChanges; });
    frame_->Show();
}

KitTestFrame::~KitTestFrame() {
    // Destroy only queues a top-level window for deletion; the pump lets that happen while this
    // object, which the handlers captured, still exists.
    frame_->Destroy();
    WxSession::pump();
}

void KitFrameTest::SetUp() {
    kit = std::make_unique<KitTestFrame>();
    // A fatal failure in SetUp makes gtest skip the test body.
    ASSERT_TRUE(waitFor([&] { return kit->frame()->IsShownOnScreen(); }));
}

void KitFrameTest::focus(wxTextCtrl* edit) {
    ASSERT_TRUE(clickWindow(edit));
    ASSERT_TRUE(waitFor([&] { return edit->HasFocus(); }));
}

void KitFrameTest::settle() {
    for (int i = 0; i < 5; ++i) WxSession::pump();
}
