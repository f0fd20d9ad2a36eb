// A headless graphics library for tests: a temporary base folder with a configuration file, a
// named-colours file (white, black, blue, red, green, yellow, grey and a few more) and an
// optional string table; the library's three systems built; the main view's system started on
// a HeadlessWindow of the given size and made current. Everything is shut down on destruction.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/HeadlessWindow.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/Surface.h"
#include "tests/support/TempBase.h"

class GraphicsFixture {
public:
    struct Options {
        int width = 646, height = 506;
        std::string extraConfig;  // more "key value" lines for the configuration file
        std::string stringTable;  // contents of support\strings.txt; empty: no option
        bool start = true;        // start the main view's system on the window
    };
    GraphicsFixture() : GraphicsFixture(Options()) {}
    explicit GraphicsFixture(const Options& options);
    ~GraphicsFixture();
    GraphicsFixture(const GraphicsFixture&) = delete;
    GraphicsFixture& operator=(const GraphicsFixture&) = delete;

    TempBase& base() { return base_; }
    MGL_GraphicsSystem& gs() { return *graphicsSystemFor(0); }
    HeadlessWindow& window() { return *window_; }
    Surface& render() { return *gs().getRenderDC(); }
    // Systems 1 (the control window, 152 × 506) and 2 (the game screens, 646 × 506) on windows
    // of their own; the current system stays.
    void attachScreenSystems();
    HeadlessWindow& screenWindow(int system) { return system == 1 ? *control_ : *screens_; }

    static const char* const NAMED_COLORS;

private:
    TempBase base_;
    std::unique_ptr<HeadlessWindow> window_;
    std::unique_ptr<HeadlessWindow> control_, screens_;
};

// Where committed test data lives: <source>/tests/data/<relative>.
std::string testDataPath(const std::string& relative);
