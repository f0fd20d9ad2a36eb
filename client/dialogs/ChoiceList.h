// The state of a list box or drop-down box as a dialog's logic keeps it: rows of text, each
// with a data value, and the selected row (-1 none). A view shows it as it stands.
#pragma once

#include <string>
#include <vector>

struct ChoiceList {
    struct Row {
        std::string text;
        int data = 0;
    };
    std::vector<Row> rows;
    int selection = -1;

    int count() const { return static_cast<int>(rows.size()); }
    void clear() {
        rows.clear();
        selection = -1;
    }
    void add(const std::string& text, int data) { rows.push_back({text, data}); }
    // In text order, letter case aside (a sorted list box): the row's position.
    int addSorted(const std::string& text, int data);
    // A position outside the rows leaves none selected.
    void select(int position) { selection = position >= 0 && position < count() ? position : -1; }
    bool hasSelection() const { return selection >= 0 && selection < count(); }
    // The data of the selected row, or fallback without one.
    int selectedData(int fallback = -1) const {
        return hasSelection() ? rows[static_cast<size_t>(selection)].data : fallback;
    }
};
