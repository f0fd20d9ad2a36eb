// A window's menu bar and keyboard accelerators as plain data: pop-ups of items, each item a
// command id and its text ('&' marks the mnemonic, "&&" a plain '&'), id 0 a separator. A host
// window turns the model into its own menus and reports a chosen item or a pressed accelerator
// as HostEvents::command(id).
#pragma once

#include <string>
#include <vector>

struct MenuItem {
    int id = 0;  // 0: separator
    std::string text;
};

struct MenuPopup {
    std::string title;
    std::vector<MenuItem> items;
};

// Modifier bits of an accelerator.
constexpr int ACCEL_SHIFT = 1, ACCEL_CTRL = 2, ACCEL_ALT = 4;

struct Accelerator {
    int modifiers = 0;
    int virtualKey = 0;  // 65 'A', 45 Insert, 46 Delete
    int id = 0;
};

struct MenuBar {
    std::vector<MenuPopup> popups;
    std::vector<Accelerator> accelerators;
};
