// A console grid without a window system: the rows and cells the messages build, and a record
// of every message (the text values as texts). Header only: the console's tests link the grid.
#pragma once

#include <string>
#include <vector>

#include "OrrinServer/GridControl.h"

class FakeGrid : public GridControl {
public:
    struct Message {
        unsigned message;
        long wParam;
        long value;        // lParam as a value (0 for addresses)
        std::string text;  // lParam's text for title and heading messages
    };

    std::vector<Message> messages;
    bool window = true;
    int finishes = 0;

    std::vector<unsigned> messageNumbers() const {
        std::vector<unsigned> out;
        for (const Message& m : messages) out.push_back(m.message);
        return out;
    }

protected:
    void heard(unsigned message, long wParam, intptr_t lParam) override {
        const bool isText = message == GRID_SET_COLUMN_TITLE || message == GRID_SET_COLUMN_HEADING;
        const bool isAddress = isText || message == GRID_SET_ROW_DATA || message == GRID_GET_CELL_VALUE;
        messages.push_back(
            {message, wParam, isAddress ? 0 : static_cast<long>(lParam),
             isText && lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string()});
    }
    bool hasWindow() const override { return window; }
    void commitPendingEdit() override { ++finishes; }
};
