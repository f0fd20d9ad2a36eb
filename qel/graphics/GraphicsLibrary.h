// The library's process-wide objects, built by initGraphicsLibrary in this order and destroyed
// in reverse by shutdownGraphicsLibrary: the palette pool, the shape-table manager's file cache,
// the main view's graphics system, the control window's, the screens window's, the named-colours
// table, the string table and the picture-table set's file cache. Each graphics system reads the
// configuration file when it is built, so the tables built after them know their files.
//
// The three systems share one "gs.log", opened when the first is built.
#pragma once

#include <cstdio>

class MGL_GraphicsSystem;
class GraphicsSystem;
class PalettePool;
class FileCache;
class NamedColors;
class StringTable;

inline constexpr const char* CLIENT_CONFIG_FILE = "support\\orrindel.cfg";
inline constexpr const char* SERVER_CONFIG_FILE = "support\\orrserver.cfg";

// Builds the objects (a second call first shuts the old ones down).
void initGraphicsLibrary(const char* configFile = CLIENT_CONFIG_FILE);
void shutdownGraphicsLibrary();
bool isGraphicsLibraryUp();

// The graphics systems, one a window type: the main view (0), the control window (1), the
// screens window (2).
inline constexpr int GRAPHICS_WINDOWS = 3;

// Null before initGraphicsLibrary.
GraphicsSystem* currentGraphicsSystem();
// 1 the control window's, 2 the screens window's, anything else the main view's.
MGL_GraphicsSystem* graphicsSystemFor(int windowType);
// Makes that system current and records the type (0 for the main view).
void setGraphicsSystem(int windowType);
int currentWindowType();

PalettePool& palettePool();
FileCache& shapeTableFileCache();
FileCache& pictureTableFileCache();
NamedColors& namedColors();
StringTable& stringTable();

// The shared log; null when it could not be opened (lines are then dropped).
FILE* graphicsLog();
void gsLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
