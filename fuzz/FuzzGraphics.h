// For fuzz harnesses that draw: the graphics library, once, on a small headless window, with its
// log and configuration in the run's temporary base folder.
#pragma once

#include "fuzz/FuzzBase.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"

inline void fuzzGraphics() {
    static const bool ready = [] {
        setBasePathProvider([] { return fuzzBase().c_str(); });
        initGraphicsLibrary();
        static HeadlessWindow window(64, 48);
        graphicsSystemFor(0)->initOnWindow(64, 48, &window);
        setGraphicsSystem(0);
        return true;
    }();
    (void)ready;
}
