// Keyboard settings of the virtual display the GUI tests run on (kept apart: the X headers'
// macros clash with the test framework's names).
#pragma once

// A held key repeats after 100 ms, every 20 ms, on every keyboard device of the display (the
// synthetic one that xdotool presses included). False without a display.
bool speedUpKeyRepeat();
