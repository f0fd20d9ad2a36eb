// A small window for the GUI kit's own tests: an edit, a multi-line edit, a button, a list box and
// a list view, each under a control id as the console's pages have them, with handlers that
// record what reached them.
#pragma once

#include <string>
#include <thread>

class wxFrame;
class wxListBox;
class wxListCtrl;
class wxTextCtrl;

class KitTestFrame {
public:
    enum Id { EDIT = 1008, NOTES = 1103, BUTTON = 1007, LIST = 1006, VIEW = 1012 };

    KitTestFrame();
    ~KitTestFrame();
    KitTestFrame(const KitTestFrame&) = delete;
    KitTestFrame& operator=(const KitTestFrame&) = delete;

    wxFrame* frame() const { return frame_; }
    wxTextCtrl* edit() const { return edit_; }
    wxTextCtrl* notes() const { return notes_; }

    int clicks = 0;
    std::thread::id clickThread;
    int listSelection = -1, viewSelection = -1;
    int listEvents = 0, viewEvents = 0;
    int editChanges = 0;

private:
    wxFrame* frame_;
    wxTextCtrl* edit_;
    wxTextCtrl* notes_;
};
