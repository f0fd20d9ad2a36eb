// Plain (stdio) files: 32-bit integers and the names of data files.
//
// Byte order: integers in plain files are always big-endian (most significant byte first).
// There is no process-wide byte-order switch: a reader that meets a file in native order (the
// map reader, files with a magic number) says so per call through the ...Order helpers below,
// so no other file of the process is affected.
//
// Names: fullPath/openFile put the base folder (getBasePath) in front of a name the program
// spells with backslashes, turn it into a '/' path and find existing files whatever the case of
// their names on disk (see platform/files/PathLayer.h). Names from outside must be checked with
// isPlainFileName before they are joined into one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The base folder the path helpers put in front of relative names. The default provider
// returns "" (names stay relative to the working folder); the server installs one that returns
// its base-folder setting. Null restores the default. Returns the previous provider.
const char* getBasePath();
using BasePathProvider = const char* (*)();
BasePathProvider setBasePathProvider(BasePathProvider provider);

// The value as stored in a plain file: big-endian, or native when native is true. The same
// function converts back.
int toFileOrder(int value, bool native = false);

// Write one big-endian int; returns the number of whole values written (1 or 0).
int writeFileInt(int value, FILE* f);
// Writes count values; returns how many were written whole.
int writeFileInts(const int* values, int count, FILE* f);
// Reads one big-endian int; 0 when fewer than 4 bytes remain (the stream is then at its end).
int readFileInt(FILE* f);
// As readFileInt, but tells whether 4 bytes were there.
bool readFileIntChecked(FILE* f, int* value);
// Fills values[0..count-1]; values not present are 0. Returns how many were read whole.
int readFileInts(int* values, int count, FILE* f);

// Explicit-order forms for readers whose files may be in native order.
int writeFileIntOrder(int value, FILE* f, bool native);
bool readFileIntOrder(FILE* f, int* value, bool native);
int readFileIntsOrder(int* values, int count, FILE* f, bool native);

// The base folder and the name joined ("name" alone when the base is empty), as a '/' path with
// existing components found case-blind. Empty (with a diagnostic) when the name is over the
// system's limits or null.
std::string fullPath(const char* name);
// Opens fullPath(name) with the stdio mode; null when it cannot be opened or the name is refused.
FILE* openFile(const char* name, const char* mode);
