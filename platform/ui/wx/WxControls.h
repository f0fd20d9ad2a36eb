// The console's controls on wx: their ids, their text and the length limit of edits.
//
// Control ids are the pages' own numbers used as wx ids, except 1 and 2, which are wx's OK and
// Cancel. Text crosses through ControlText (Windows-1252 both ways, all 256 bytes kept). Pages
// push their fields into the controls with pushControlText, which changes a control only when
// its text differs and never raises a change event, so a page that refreshes its controls every
// second neither flickers nor hears its own refresh as an edit.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

class wxTextCtrl;
class wxWindow;

int wxIdOf(int controlId);
int controlIdOf(int wxId);

wxString toWx(const std::string& text);
std::string fromWx(const wxString& text);

// Sets the text of an edit or combo box (ChangeValue) or the label of any other control; false
// when it already showed that text.
bool pushControlText(wxWindow* control, const std::string& text);
std::string pullControlText(wxWindow* control);

// What the person can type or paste into an edit: at most limit characters (0: no limit). A
// single-line edit refuses the excess itself. In a multi-line one a typed character beyond the
// limit is refused and a paste cut to the room left, before the text changes (a drop of dragged
// text is not limited). Text set by the program is never cut. A second call changes the limit.
void limitText(wxTextCtrl* edit, size_t limit);
