/*
 * Sets up the graphics library for a test from files written into a temporary base folder, with
 * headless windows in place of real ones. The constructor writes the configuration and the files
 * it names, starts the library, and then optionally starts system 0 on its window. Tests that need
 * systems 1 and 2 call attachScreenSystems afterwards.
 */
#include "tests/support/GraphicsFixture.h"

#include <cstdlib>

const char* const GraphicsFixture::NAMED_COLORS =
    "255 255 255 white\n0 0 0 black\n0 0 255 blue\n255 0 0 red\n0 255 0 green\n255 255 0 yellow\n"
    "128 128 128 grey\n0 128 255 sky\n";

GraphicsFixture::GraphicsFixture(const Options& options) {
    std::string config = "namedColors support\\colors.txt\n";
    // The option and its file go together, so the configuration never names a strings file that
    // was not written.
    if (!options.stringTable.empty()) {
        config += "stringTable support\\strings.txt\n";
        base_.writeFile("support/strings.txt", options.stringTable);
    }
    config += options.extraConfig;
    base_.writeFile("support/orrindel.cfg", config);
    base_.writeFile("support/colors.txt", NAMED_COLORS);
    initGraphicsLibrary();
    window_ = std::make_unique<HeadlessWindow>(options.width, options.height);
    setGraphicsSystem(0);
    if (options.start) gs().initOnWindow(options.width, options.height, window_.get());
}

void GraphicsFixture::attachScreenSystems() {
    // The current system is noted before the two windows are attached and set again at the end.
    const int current = currentWindowType();
    control_ = std::make_unique<HeadlessWindow>(152, 506);
    screens_ = std::make_unique<HeadlessWindow>(646, 506);
    graphicsSystemFor(1)->attachWindow(152, 506, control_.get());
    graphicsSystemFor(2)->attachWindow(646, 506, screens_.get());
    setGraphicsSystem(current);
}

GraphicsFixture::~GraphicsFixture() {
    // This runs before the members are destroyed, so the windows and the base folder still exist
    // while the library shuts down.
    shutdownGraphicsLibrary();
}

std::string testDataPath(const std::string& relative) {
    // Without the variable, the path starts from the working directory.
    const char* src = std::getenv("ORRIN_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/data/" + relative;
}
