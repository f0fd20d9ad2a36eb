// Picture tables (".ptb"): an index of fixed-size records read when the table opens, pictures
// read one at a time on first use through a shared cache of open files. All integers 4-byte
// little-endian, native order:
//
//   0        version (1; ignored when reading)
//   4        count
//   8 + 20i  record i: picture offset (0 = none), four values kept and written back as they are
//   at each offset: kind (1 plain shape, 2 map shape, other = none), then the raw record.
//
// The index is checked where it is read: a count the file cannot hold ((size - 8) / 20) or an
// offset outside the picture area [8 + 20 × count, size - 4] refuses the whole table with
// "Picture table %s refused - %s\n" (it then has no index, as when the file does not open); a
// picture whose record is cut short or refused leaves its entry empty.
//
// Rewriting a table (saveTable) reads every picture first and replaces the file atomically, so
// a table can be written over the very file it was read from. User-interface thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "qel/graphics/QEL_BaseTable.h"

class FileCache;
class QEL_ShapeTable;

struct PicTableEntry {
    explicit PicTableEntry(int index) : index(index) {}
    ~PicTableEntry();
    PicTableEntry(const PicTableEntry&) = delete;
    PicTableEntry& operator=(const PicTableEntry&) = delete;

    int32_t values[4] = {};
    int offset = 0;
    QEL_Shape* shape = nullptr;  // owned
    int knownEmpty = 0;
    int index;
};

struct PicTableIndex {
    explicit PicTableIndex(int count);
    ~PicTableIndex();
    PicTableIndex(const PicTableIndex&) = delete;
    PicTableIndex& operator=(const PicTableIndex&) = delete;

    int count;
    std::vector<PicTableEntry*> entries;  // owned; null where no entry was made yet
};

class QEL_PicTable : public QEL_BaseTable {
public:
    static constexpr int HEADER_BYTES = 8;
    static constexpr int RECORD_BYTES = 20;
    static constexpr int VERSION = 1;

    // Opens path through the cache and reads the index.
    QEL_PicTable(FileCache* cache, const char* path);
    // count fresh entries, no file.
    QEL_PicTable(FileCache* cache, int count);
    // Takes the shapes of a shape table over (the shape table stops owning them).
    QEL_PicTable(FileCache* cache, QEL_ShapeTable* table);
    ~QEL_PicTable() override;
    QEL_PicTable(const QEL_PicTable&) = delete;
    QEL_PicTable& operator=(const QEL_PicTable&) = delete;

    // The table as a picture-table file; see the header comment. Returns nothing: use save.
    void saveTable(const char* path) override { save(path); }
    void saveTableCompressed(const char* path) override { (void)path; }
    int getMaxSize() override { return 0; }
    int getCount() override;
    void setShape(int index, QEL_Shape* shape) override;
    QEL_Shape* getShape(int index) override;
    int firstFreeIndex() override;
    void convertToMapShapes() override;

    // 1 when the file was replaced, 0 otherwise (with a diagnostic).
    int save(const char* path);
    void copyMapData(QEL_BaseTable* other);
    // Writes the whole table into an open file (rewound first). False on a failed write.
    bool writeTo(FILE* file);

    bool hasIndex() const { return index_ != nullptr; }
    const char* getFileName() const { return hasFileName_ ? fileName_.c_str() : nullptr; }
    const PicTableEntry* entryAt(int index) const;

    // How many pictures all picture tables have read from files (tests watch it).
    static long pictureReads();
    static void resetPictureReads();

private:
    PicTableEntry& entry(int index);
    bool readIndex(FILE* file);
    void readPicture(PicTableEntry& e, FILE* file);

    // The file through the path layer; the cache keeps it under that path.
    FILE* openCached();

    std::string fileName_;
    std::string openPath_;
    bool hasFileName_ = false;
    FileCache* cache_;
    PicTableIndex* index_ = nullptr;
};

// N picture tables opened on demand from registered names, over the picture-table set's file
// cache (GraphicsLibrary.h) unless given another.
class PicTableSet {
public:
    explicit PicTableSet(int count, FileCache* cache = nullptr);
    ~PicTableSet();
    PicTableSet(const PicTableSet&) = delete;
    PicTableSet& operator=(const PicTableSet&) = delete;

    void setName(int i, const char* name);
    QEL_PicTable* getTable(int i);
    QEL_Shape* getShape(int i, int index);
    int getCount() const { return count_; }

private:
    int count_;
    std::vector<QEL_PicTable*> tables_;
    std::vector<std::string> names_;
    std::vector<bool> named_;
    FileCache* cache_;
};
