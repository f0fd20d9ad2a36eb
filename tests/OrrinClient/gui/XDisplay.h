// The display's side of a top-level window, for the tests on a virtual display: its close box
// (WM_DELETE_WINDOW, as a window manager sends it) and what it shows now.
#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const { return d_ != nullptr; }
    void closeBox(unsigned long window);
    // 0x00RRGGBB pixels of the window's top-left width × height.
    bool capture(unsigned long window, int width, int height, std::vector<uint32_t>& pixels);

private:
    _XDisplay* d_;
};
