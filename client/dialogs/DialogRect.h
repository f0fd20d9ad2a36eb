// A dialog window's rectangle on the screen, as stored; left and top -99 when none is.
#pragma once

struct DialogRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
constexpr int NO_STORED_POSITION = -99;
