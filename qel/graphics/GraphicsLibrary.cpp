/*
 * Owns the process-wide graphics objects as one heap object, together with the log they share. The
 * accessors hand out that object's members while it exists and an empty standby set otherwise, so
 * their callers get a valid reference either way. The graphics system accessors return null
 * instead.
 */
#include "qel/graphics/GraphicsLibrary.h"

#include <cstdarg>
#include <memory>

#include "qel/foundation/FileIO.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/NamedColors.h"
#include "qel/graphics/PalettePool.h"
#include "qel/graphics/StringTable.h"

namespace {
// The flag records that opening was tried, so a null logFile with logOpened set means the attempt
// failed.
FILE* logFile = nullptr;
bool logOpened = false;

// Members are built in declaration order, which is the library's start-up order.
struct GraphicsLibrary {
    explicit GraphicsLibrary(const char* configFile)
        : mainView(configFile), current(&mainView), controlWindow(configFile), screensWindow(configFile) {}

    PalettePool palettes;
    FileCache shapeTableFiles{10};
    MGL_GraphicsSystem mainView;
    // Points at one of the three systems in this same object, so the object must stay at one
    // address.
    MGL_GraphicsSystem* current;
    MGL_GraphicsSystem controlWindow;
    MGL_GraphicsSystem screensWindow;
    NamedColors colors;
    StringTable strings;
    FileCache pictureTableFiles{10};
    int windowType = 0;
};

std::unique_ptr<GraphicsLibrary> library;

// What the accessors give while the library is down: empty tables nothing else refers to.
struct Standby {
    PalettePool palettes;
    FileCache shapeTableFiles{10};
    NamedColors colors;
    StringTable strings;
    FileCache pictureTableFiles{10};
};
// Built on first use and kept until the process ends, so whatever is put in it lasts from one down
// period to the next.
Standby& standby() {
    static Standby s;
    return s;
}
}  // namespace

// The flag is set before the attempt, so a failed open is not retried for each line;
// shutdownGraphicsLibrary clears it.
FILE* graphicsLog() {
    if (!logOpened) {
        logOpened = true;
        logFile = openFile("gs.log", "w");
    }
    return logFile;
}

void gsLog(const char* fmt, ...) {
    FILE* f = graphicsLog();
    if (!f) return;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(f, fmt, args);
    va_end(args);
    std::fflush(f);
}

void initGraphicsLibrary(const char* configFile) {
    shutdownGraphicsLibrary();
    // The graphics systems and tables read their options from the current system while they
    // are built, so the object is made in place and published before the tables load.
    library = std::make_unique<GraphicsLibrary>(configFile);
    MGL_GraphicsSystem::resetRefreshTimer();
    // From here currentGraphicsSystem returns the main view, whose options are already read.
    library->colors.load();
    library->strings.load();
}

void shutdownGraphicsLibrary() {
    // The objects go before the log closes, so lines their destructors write still reach it.
    library.reset();
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
    logOpened = false;
}

bool isGraphicsLibraryUp() {
    return library != nullptr;
}

GraphicsSystem* currentGraphicsSystem() {
    return library ? library->current : nullptr;
}

MGL_GraphicsSystem* graphicsSystemFor(int windowType) {
    if (!library) return nullptr;
    if (windowType == 1) return &library->controlWindow;
    if (windowType == 2) return &library->screensWindow;
    return &library->mainView;
}

void setGraphicsSystem(int windowType) {
    if (!library) return;
    // A type other than 1 or 2 is recorded as 0, matching the main view that graphicsSystemFor
    // picks: 7 gives 0.
    library->windowType = windowType == 1 || windowType == 2 ? windowType : 0;
    library->current = graphicsSystemFor(windowType);
    library->current->makeCurrent();
}

int currentWindowType() {
    return library ? library->windowType : 0;
}

PalettePool& palettePool() {
    return library ? library->palettes : standby().palettes;
}
FileCache& shapeTableFileCache() {
    return library ? library->shapeTableFiles : standby().shapeTableFiles;
}
FileCache& pictureTableFileCache() {
    return library ? library->pictureTableFiles : standby().pictureTableFiles;
}
NamedColors& namedColors() {
    return library ? library->colors : standby().colors;
}
StringTable& stringTable() {
    return library ? library->strings : standby().strings;
}
