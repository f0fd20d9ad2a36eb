// A small window for the GUI kit's own tests: an edit, a multi-line edit, a button, a check box, a
// list box and a list view, each under a control id as the console's pages have them, with handlers that
// record what reached them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

class wxFrame;
class wxListBox;
class wxListCtrl;
class wxTextCtrl;

class KitTestFrame {
public:
    enum Id { EDIT = 1008, NOTES = 1103, BUTTON = 1007, CHECK = 1030, LIST = 1006, VIEW = 1012 };

    KitTestFrame();
    ~KitTestFrame();
    KitTestFrame(const KitTestFrame&) = delete;
    KitTestFrame& operator=(const KitTestFrame&) = delete;

    wxFrame* frame() const { return frame_; }
    wxTextCtrl* edit() const { return edit_; }
    wxTextCtrl* notes() const { return notes_; }

    int clicks = 0;
    int checks = 0;
    bool checked = false;
    std::thread::id clickThread;
    int listSelection = -1, viewSelection = -1;
    int listEvents = 0, viewEvents = 0;
    int editChanges = 0;

private:
    wxFrame* frame_;
    wxTextCtrl* edit_;
    wxTextCtrl* notes_;
};

// A test with the frame shown on the screen, and the small steps the GUI tests take on it.
class KitFrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { kit.reset(); }
    // Focuses an edit with a real click, so that typed keys go to it.
    void focus(wxTextCtrl* edit);
    // Handles what is pending now, several times over, so that a second event would have arrived.
    static void settle();
    std::unique_ptr<KitTestFrame> kit;
};
