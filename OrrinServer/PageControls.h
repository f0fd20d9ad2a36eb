// What a page shows in its controls, by control id, without the toolkit: the selection of each
// drop-down list (-1 for none), the text of edits, labels and lists (a list's text is its shown
// entry) and the state of check boxes. A page model writes its fields into one and reads them
// back from one; the desktop view copies it to and from its windows, changed values only.
#pragma once

#include <map>
#include <string>
#include <vector>

struct PageControls {
    std::map<int, int> selection;
    std::map<int, std::vector<std::string>> entries;  // a list's contents, filled once
    std::map<int, std::string> text;
    std::map<int, int> checked;

    // The text a list shows: its selected entry, or "" with no selection.
    std::string shownEntry(int listId) const;
    // Selects a list's entry and takes its text, as the operator's choice does.
    void choose(int listId, int position);
    std::string textOf(int id) const;
    int checkOf(int id) const;
};

// Leading decimal digits (with a sign) as a number, 0 when there are none.
int leadingNumber(const std::string& text);
