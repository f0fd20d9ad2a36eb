// The console's kits on wx: controls made at run time from a template of our own, a dialog base
// that works modal or modeless (a modeless one deletes itself and clears its owner's pointer),
// the History page (built, never a tab) and the three maintenance dialogs that nothing opens.
#pragma once

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "OrrinServer/MaintenanceTools.h"
#include "OrrinServer/SheetKit.h"
#include "OrrinServer/wx/ConsoleSheet.h"

class wxGauge;
class wxListBox;
class wxStaticText;

// One control of a run-time template: its class (0x80 button, 0x81 edit, 0x82 static,
// 0x83 list box, 0x84 scroll bar, 0x85 combo box, 0x53 list view), id, place and title.
struct DynamicTemplateItem {
    int classType;
    int id;
    int x, y, cx, cy;
    std::string title;
    std::vector<std::string> strings;  // a list's or combo box's entries
};

// The set of controls of a template on the parent, moved by the offset (or placed at the
// top-left corner of a placeholder control of the parent).
std::unique_ptr<DynamicControlSet> makeDynamicSet(wxWindow* parent, std::vector<DynamicTemplateItem> items,
                                                  int xOffset, int yOffset);
std::unique_ptr<DynamicControlSet> makeDynamicSetAt(wxWindow* parent, std::vector<DynamicTemplateItem> items,
                                                    int placeholderId);

class DialogExtension : public wxDialog {
public:
    // slot: the owner's pointer to this dialog, or null.
    DialogExtension(wxWindow* parent, const wxString& title, DialogExtension** slot = nullptr);
    // Shows it modeless; it deletes itself when closed.
    bool createModeless();
    bool modeless() const { return modeless_; }

protected:
    void onOk(wxCommandEvent& e);
    void onCancel(wxCommandEvent& e);
    void finish(int code);

private:
    OwnerSlot<DialogExtension> slot_;
    bool modeless_ = false;
};

class HistoryPage : public ConsolePage {
public:
    explicit HistoryPage(wxWindow* parent);
    void onSetActive() override;
    wxListCtrl* list() const { return list_; }

private:
    wxListCtrl* list_;
    bool first_ = true;
};

class MapsDialog : public wxDialog {
public:
    MapsDialog(wxWindow* parent, const std::string& mapsFolder, const std::string& masterFolder);

private:
    wxGauge* progress_;
    wxStaticText* text_;
    bool walked_ = false;
    std::string maps_, master_;
};

class ReadMeDialog : public wxDialog {
public:
    explicit ReadMeDialog(wxWindow* parent);
};

class ImpassDialog : public wxDialog {
public:
    explicit ImpassDialog(wxWindow* parent);

private:
    void start();
    void fillPtb();
    void fillFiles();

    std::unique_ptr<DirNode> tree_;
    wxListBox* dirs_;
    wxListBox* files_;
    wxListBox* ptb_;
};
