// A rectangle of the map view, the iso map and the graphics system: four inclusive edges in
// the order top, bottom, left, right.
#pragma once

struct QEL_Rect {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};
