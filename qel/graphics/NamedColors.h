// The named-colours table: lines of "red green blue name" from the file named by the graphics
// option namedColors, filled once at start-up. Values are kept as read (they are clamped to
// 0..255 only when a colour is packed). Lines of other shapes are skipped.
#pragma once

#include <string>
#include <vector>

class NamedColors {
public:
    static constexpr size_t MAX_LINE = 4096;
    static constexpr size_t MAX_NAME = 55;

    NamedColors() = default;
    // Empties the table and reads the current graphics system's namedColors file, if any.
    void load();
    // Empties the table and reads the named file (through the base-path opener).
    void loadFile(const char* fileName);
    // Black unless the table holds the name (exact, case-sensitive; the first entry wins).
    void lookup(const char* name, int& red, int& green, int& blue) const;
    int getCount() const { return static_cast<int>(names_.size()); }

private:
    std::vector<int> red_, green_, blue_;
    std::vector<std::string> names_;
};
