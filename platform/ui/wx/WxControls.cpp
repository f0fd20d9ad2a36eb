/*
 * Carries the programs' 8-bit texts and control ids to wx controls and back. Single-line edits
 * leave their length limit to wx. For multi-line ones, limitText stores the limit in a table
 * shared by all edits and binds handlers that look it up at each typed character or paste.
 */
#include "platform/ui/wx/WxControls.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include <unordered_map>

#include "platform/ui/ControlText.h"

namespace {

// The limits of the multi-line edits, by control; only the user-interface thread uses it.
std::unordered_map<wxTextCtrl*, size_t> multiLineLimits;

// 0 stands for no limit, also for an edit that has no entry.
size_t limitOf(wxTextCtrl* edit) {
    auto found = multiLineLimits.find(edit);
    return found == multiLineLimits.end() ? 0 : found->second;
}

// Characters the edit keeps of its text when something replaces the selection.
size_t unselectedLength(wxTextCtrl* edit) {
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    // With 100 characters and 30 of them selected, 70 stay; a limit of 80 then leaves room for 10.
    return edit->GetLastPosition() - (to - from);
}

// A typed character beyond the limit never reaches the edit.
void refuseTypedExcess(wxTextCtrl* edit, wxKeyEvent& event) {
    size_t limit = limitOf(edit);
    wxChar c = event.GetUnicodeKey();
    // Backspace and other control characters must pass even when the edit is full. Return counts
    // as text because it adds a line break.
    bool text = (c >= 32 && c != 127) || event.GetKeyCode() == WXK_RETURN;
    if (limit != 0 && text && !event.ControlDown() && !event.AltDown() && unselectedLength(edit) >= limit)
        return;
    // Skip passes the event on to the edit; returning without it swallows the character.
    event.Skip();
}

// A paste longer than the room left puts in as much of its start as fits.
void cutPaste(wxTextCtrl* edit, wxClipboardTextEvent& event) {
    size_t limit = limitOf(edit);
    wxString pasted;
    if (limit != 0 && wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
            wxTextDataObject data;
            wxTheClipboard->GetData(data);
            pasted = data.GetText();
        }
        wxTheClipboard->Close();
    }
    // If the clipboard cannot be opened or holds no text, pasted is still empty here.
    size_t kept = unselectedLength(edit);
    if (limit == 0 || kept + pasted.length() <= limit) {
        event.Skip();
        return;
    }
    // With a limit of 100 and 95 kept, the first 5 characters go in. The event is not skipped, or
    // the edit would paste the whole text as well.
    if (kept < limit) edit->WriteText(pasted.Left(limit - kept));
}

}  // namespace

int wxIdOf(int controlId) {
    if (controlId == 1) return wxID_OK;
    if (controlId == 2) return wxID_CANCEL;
    return controlId;
}

int controlIdOf(int wxId) {
    if (wxId == wxID_OK) return 1;
    if (wxId == wxID_CANCEL) return 2;
    return wxId;
}

wxString toWx(const std::string& text) {
    return wxString(toControlText(text));
}

std::string fromWx(const wxString& text) {
    return toProgramText(text.ToStdWstring());
}

bool pushControlText(wxWindow* control, const std::string& text) {
    wxString shown = toWx(text);
    // wxTextEntry is a separate base beside wxWindow, so the cast has to be dynamic.
    if (auto* entry = dynamic_cast<wxTextEntry*>(control)) {
        if (entry->GetValue() == shown) return false;
        // Unlike SetValue, ChangeValue sends no text event, so handlers do not take the program's
        // own update for typing.
        entry->ChangeValue(shown);
        return true;
    }
    if (control->GetLabel() == shown) return false;
    control->SetLabel(shown);
    return true;
}

std::string pullControlText(wxWindow* control) {
    if (auto* entry = dynamic_cast<wxTextEntry*>(control)) return fromWx(entry->GetValue());
    return fromWx(control->GetLabel());
}

void limitText(wxTextCtrl* edit, size_t limit) {
    if (!edit->IsMultiLine()) {
        edit->SetMaxLength(static_cast<unsigned long>(limit));
        return;
    }
    // A later call only changes the stored limit. Binding again would run the handlers twice for
    // one event.
    auto [it, added] = multiLineLimits.try_emplace(edit, limit);
    it->second = limit;
    if (!added) return;
    edit->Bind(wxEVT_CHAR, [edit](wxKeyEvent& e) { refuseTypedExcess(edit, e); });
    edit->Bind(wxEVT_TEXT_PASTE, [edit](wxClipboardTextEvent& e) { cutPaste(edit, e); });
    edit->Bind(wxEVT_DESTROY, [edit](wxWindowDestroyEvent& e) {
        // Destroy events travel up from child windows, hence the check. If the entry stayed, a new
        // edit at the same address would seem already bound and get no handlers.
        if (e.GetEventObject() == edit) multiLineLimits.erase(edit);
        e.Skip();
    });
}
