/*
 * Inserts a row in case-insensitive order into rows already sorted that way; equal texts keep
 * their order of arrival, and the selection stays on its row.
 */
#include "client/dialogs/ChoiceList.h"

#include <strings.h>

#include <algorithm>

int ChoiceList::addSorted(const std::string& text, int data) {
    auto at = std::upper_bound(rows.begin(), rows.end(), text, [](const std::string& t, const Row& r) {
        return strcasecmp(t.c_str(), r.text.c_str()) < 0;
    });
    const int position = static_cast<int>(at - rows.begin());
    rows.insert(at, {text, data});
    if (selection >= position) ++selection;
    return position;
}
