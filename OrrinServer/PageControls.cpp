/*
 * Reads and updates the control maps of a page: looking up an id that was never set gives empty
 * text or 0 and inserts nothing.
 */
#include "OrrinServer/PageControls.h"

#include <cstdlib>

std::string PageControls::shownEntry(int listId) const {
    auto s = selection.find(listId);
    auto e = entries.find(listId);
    if (s == selection.end() || e == entries.end()) return {};
    // With 3 entries only positions 0 to 2 pass, so the cast below gets no negative number.
    if (s->second < 0 || s->second >= static_cast<int>(e->second.size())) return {};
    return e->second[static_cast<size_t>(s->second)];
}

void PageControls::choose(int listId, int position) {
    selection[listId] = position;
    text[listId] = shownEntry(listId);
}

std::string PageControls::textOf(int id) const {
    auto t = text.find(id);
    return t == text.end() ? std::string() : t->second;
}

int PageControls::checkOf(int id) const {
    auto c = checked.find(id);
    return c == checked.end() ? 0 : c->second;
}

int leadingNumber(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}
