// Shape tables kept in memory. QEL_ShapeTable holds the shapes and writes them in two file
// forms; MGL_ShapeTable reads both back as MGL shapes. Both forms (all integers 4-byte
// little-endian, native order):
//
//   raw (".stb" or ".STB"):  count, then per entry a kind (0 empty, 1 plain shape, 2 map shape)
//                            and for kinds 1 and 2 the shape's raw record;
//   compressed (any other):  a CompressedFile whose image holds the same sequence with the
//                            shapes' compressed records.
//
// Reading checks every field: a count that the bytes left cannot hold, a kind record cut short
// or a shape record refused stops the read, empties the table and leaves it unloaded with the
// line "Shape table refused - %s (%s)\n" (the load is then retried on the next access).
// User-interface thread only.
#pragma once

#include <cstdio>
#include <string>

#include "qel/foundation/PtrArray.h"
#include "qel/graphics/QEL_BaseTable.h"

class CompressedFile;

class QEL_ShapeTable : public QEL_BaseTable {
public:
    enum Kind { KIND_EMPTY = 0, KIND_SHAPE = 1, KIND_MAP_SHAPE = 2 };

    QEL_ShapeTable() = default;
    QEL_ShapeTable(const QEL_ShapeTable&) = delete;
    QEL_ShapeTable& operator=(const QEL_ShapeTable&) = delete;
    // Deletes every shape while the table owns them.
    ~QEL_ShapeTable() override;

    void saveTable(const char* path) override;
    void saveTableCompressed(const char* path) override;
    int getMaxSize() override;
    int getCount() override;
    void setShape(int index, QEL_Shape* shape) override;
    QEL_Shape* getShape(int index) override;
    int firstFreeIndex() override;
    void convertToMapShapes() override;

    virtual void loadTable(const char* path) { (void)path; }
    virtual void ensureLoaded() {}

    int getShapeWidth(int index);
    int getShapeHeight(int index);
    void drawShape(int index, int x, int y);
    void drawShapeScaled(int index, int x1, int y1, int x2, int y2);
    // Every shape in memory to its run-length form; does not load first.
    void compressAll();

    int isLoaded() const { return loaded_; }
    int ownsShapes() const { return ownsShapes_; }
    void setOwnsShapes(int owns) { ownsShapes_ = owns; }
    bool hasFileName() const { return hasFileName_; }
    const char* getFileName() const { return hasFileName_ ? fileName_.c_str() : nullptr; }

    // The kind a shape is written as (2 for a map shape, 1 otherwise, 0 for none).
    static int kindOf(QEL_Shape* shape);

protected:
    // Loads first when the table is named and not loaded yet.
    void loadIfNeeded();
    // The stored entry without loading or resolving; null outside.
    QEL_Shape* entry(int index) const;
    // Drops every entry (deleting the shapes while owned) and sizes the array to count empties.
    void resetEntries(int count);

    PtrArray shapes_;
    std::string fileName_;
    bool hasFileName_ = false;
    int loaded_ = 0;
    int ownsShapes_ = 1;
};

class MGL_ShapeTable : public QEL_ShapeTable {
public:
    // count empty entries, not named.
    explicit MGL_ShapeTable(int count);
    // Named: no entries, loaded on first use.
    explicit MGL_ShapeTable(const char* fileName);

    void loadTable(const char* path) override;
    void ensureLoaded() override;

    // The two readers (tests and fuzzers use them directly). False when refused; the table is
    // then empty.
    bool readTable(FILE* file);
    bool deserializeC(CompressedFile& file);

private:
    bool refuseTable(const char* path, const char* why);
};
