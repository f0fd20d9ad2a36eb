/*
 * Keeps tables of pictures that are loaded from their file one by one as they are asked for.
 * Opening a table reads and checks the whole index; getShape() then uses an entry's offset to
 * fetch its picture and keeps the shape in the entry. File handles come from the cache for each
 * read and are not closed after it. Saving loads what is still unread, writes records and pictures
 * to a new file and then drops cached handles to the replaced one. A table set opens its tables on
 * first request.
 */
#include "qel/graphics/tables/QEL_PicTable.h"

#include <memory>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/tables/QEL_ShapeTable.h"

namespace {
long pictureReadCount = 0;

bool writeInt(FILE* f, int value) {
    return writeFileIntOrder(value, f, true) == 1;
}

// Writes five 4-byte integers, which must add up to RECORD_BYTES: writeTo() uses that size to find
// a record again.
bool writeRecord(FILE* f, const PicTableEntry& e) {
    bool ok = writeInt(f, e.offset);
    for (int32_t v : e.values) ok = ok && writeInt(f, v);
    return ok;
}

QEL_MapShape* asMapShape(QEL_Shape* shape) {
    return dynamic_cast<QEL_MapShape*>(shape);
}
}  // namespace

PicTableEntry::~PicTableEntry() {
    delete shape;
}

PicTableIndex::PicTableIndex(int count) : count(count), entries(static_cast<size_t>(count), nullptr) {
    for (int i = 0; i < count; ++i) entries[static_cast<size_t>(i)] = new PicTableEntry(i);
}

PicTableIndex::~PicTableIndex() {
    for (PicTableEntry* e : entries) delete e;
}

long QEL_PicTable::pictureReads() {
    return pictureReadCount;
}

void QEL_PicTable::resetPictureReads() {
    pictureReadCount = 0;
}

QEL_PicTable::QEL_PicTable(FileCache* cache, const char* path) : cache_(cache) {
    if (path) {
        fileName_ = path;
        hasFileName_ = true;
        openPath_ = fullPath(path);
    }
    FILE* f = openCached();
    if (!f) {
        diagOut("QEL_PicTable constructor failed to open %s\n", path ? path : "(null)");
        return;
    }
    readIndex(f);
}

QEL_PicTable::QEL_PicTable(FileCache* cache, int count) : cache_(cache) {
    index_ = new PicTableIndex(count < 0 ? 0 : count);
}

QEL_PicTable::QEL_PicTable(FileCache* cache, QEL_ShapeTable* table) : cache_(cache) {
    int count = table ? table->getCount() : 0;
    index_ = new PicTableIndex(count);
    if (!table) return;
    // Ownership is switched off before the entries take the shapes, so that no shape is left with
    // two owners that delete it.
    table->setOwnsShapes(0);
    for (int i = 0; i < count; ++i) setShape(i, table->getShape(i));
}

QEL_PicTable::~QEL_PicTable() {
    delete index_;
}

bool QEL_PicTable::readIndex(FILE* file) {
    // The cache may hand back a handle that an earlier read left at another position.
    std::rewind(file);
    long size = fileSize(file);
    int version = 0, count = 0;
    const char* why = nullptr;
    if (!readFileIntOrder(file, &version, true) || !readFileIntOrder(file, &count, true))
        why = "header cut short";
    else if (count < 0 || count > (size - HEADER_BYTES) / RECORD_BYTES)
        why = "count larger than the file";
    // Holds the index until every record has passed; on refusal it is freed here and index_ stays
    // null.
    std::unique_ptr<PicTableIndex> index;
    if (!why) {
        index = std::make_unique<PicTableIndex>(count);
        // For three records this is 8 + 60 = 68, so an offset of 40 would point into the index and
        // is refused.
        long firstPicture = HEADER_BYTES + static_cast<long>(RECORD_BYTES) * count;
        for (int i = 0; i < count && !why; ++i) {
            PicTableEntry& e = *index->entries[static_cast<size_t>(i)];
            int values[5];
            if (readFileIntsOrder(values, 5, file, true) != 5) {
                why = "index cut short";
                break;
            }
            e.offset = values[0];
            for (int v = 0; v < 4; ++v) e.values[v] = values[v + 1];
            if (e.offset != 0 && (e.offset < firstPicture || e.offset > size - 4))
                why = "picture offset outside the file";
        }
    }
    if (why) {
        diagOut("Picture table %s refused - %s\n", getFileName() ? getFileName() : "", why);
        return false;
    }
    index_ = index.release();
    return true;
}

FILE* QEL_PicTable::openCached() {
    return cache_ && !openPath_.empty() ? cache_->open(openPath_.c_str()) : nullptr;
}

PicTableEntry& QEL_PicTable::entry(int index) {
    PicTableEntry*& e = index_->entries[static_cast<size_t>(index)];
    if (!e) e = new PicTableEntry(index);
    return *e;
}

const PicTableEntry* QEL_PicTable::entryAt(int index) const {
    if (!index_ || index < 0 || index >= index_->count) return nullptr;
    return index_->entries[static_cast<size_t>(index)];
}

void QEL_PicTable::readPicture(PicTableEntry& e, FILE* file) {
    if (e.offset == 0) return;
    ++pictureReadCount;
    // The old shape goes first, so a failure below leaves the entry empty instead of pointing at a
    // deleted shape.
    delete e.shape;
    e.shape = nullptr;
    int kind = 0;
    if (std::fseek(file, e.offset, SEEK_SET) != 0 || !readFileIntOrder(file, &kind, true)) return;
    std::unique_ptr<QEL_Shape> shape;
    if (kind == QEL_ShapeTable::KIND_MAP_SHAPE)
        shape = std::make_unique<QEL_MapShape>(new MGL_Shape());
    else if (kind == QEL_ShapeTable::KIND_SHAPE)
        shape = std::make_unique<MGL_Shape>();
    else
        return;
    if (!shape->readRaw(file)) {
        // A damaged picture is not read again.
        e.knownEmpty = 1;
        return;
    }
    e.shape = shape.release();
}

int QEL_PicTable::getCount() {
    return index_ ? index_->count : 0;
}

void QEL_PicTable::setShape(int index, QEL_Shape* shape) {
    if (!index_ || index < 0 || index >= index_->count) return;
    PicTableEntry& e = entry(index);
    // The former shape is not deleted here, because convertToMapShapes() and copyMapData() pass in
    // a map shape built on it.
    e.shape = shape;
    // Marking a null entry as empty keeps getShape() from filling it from the file again.
    e.knownEmpty = shape ? 0 : 1;
}

QEL_Shape* QEL_PicTable::getShape(int index) {
    if (!index_ || index < 0 || index >= index_->count) return nullptr;
    PicTableEntry& e = entry(index);
    if (e.shape || !hasFileName_ || e.knownEmpty) return e.shape;
    FILE* f = openCached();
    // A file that does not open leaves the entry unmarked, so a later call tries again.
    if (!f) return nullptr;
    readPicture(e, f);
    return e.shape;
}

int QEL_PicTable::firstFreeIndex() {
    if (!index_) return -1;
    for (int i = 0; i < index_->count; ++i)
        if (!entry(i).shape) return i;
    // With no free entry the table grows by one: 5 entries become 6 and 5 is returned. count and
    // entries must grow together, as the range checks look at count alone.
    int old = index_->count;
    index_->entries.push_back(new PicTableEntry(old));
    index_->count = old + 1;
    return old;
}

void QEL_PicTable::convertToMapShapes() {
    for (int i = 0; i < getCount(); ++i) {
        QEL_Shape* shape = getShape(i);
        if (shape && !asMapShape(shape)) setShape(i, new QEL_MapShape(shape));
    }
}

void QEL_PicTable::copyMapData(QEL_BaseTable* other) {
    if (!other) return;
    for (int i = 0; i < getCount(); ++i) {
        QEL_Shape* mine = getShape(i);
        QEL_Shape* theirs = other->getShape(i);
        if (!mine || !theirs) continue;
        QEL_MapShape* myMap = asMapShape(mine);
        if (!myMap) setShape(i, myMap = new QEL_MapShape(mine));
        QEL_MapShape* theirMap = asMapShape(theirs);
        // The other table changes too: its plain shape gives way to a map shape, since map data is
        // copied between map shapes.
        if (!theirMap) other->setShape(i, theirMap = new QEL_MapShape(theirs));
        myMap->copyMapData(*theirMap);
    }
}

bool QEL_PicTable::writeTo(FILE* file) {
    if (!index_ || !file) return false;
    // Pictures not read yet would be lost: the offsets they have point into the old file.
    for (int i = 0; i < index_->count; ++i) {
        PicTableEntry& e = entry(i);
        // A picture that cannot be read gets offset 0 and is written as none.
        if (!e.shape) getShape(i);
        if (!e.shape) e.offset = 0;
    }
    std::rewind(file);
    bool ok = writeInt(file, VERSION) && writeInt(file, index_->count);
    // The records go out first with the offsets known so far, to take up their space; the loop
    // below corrects them.
    for (int i = 0; i < index_->count && ok; ++i) ok = writeRecord(file, entry(i));
    for (int i = 0; i < index_->count && ok; ++i) {
        PicTableEntry& e = entry(i);
        if (!e.shape) continue;
        long pos = std::ftell(file);
        if (pos < 0) return false;
        // A record is rewritten only when its picture has moved, and the file then returns to pos
        // for the picture itself. With two records the pictures begin at 48, and record 1 is
        // rewritten at 8 + 20 = 28.
        if (pos != e.offset) {
            e.offset = static_cast<int>(pos);
            ok = std::fseek(file, HEADER_BYTES + static_cast<long>(RECORD_BYTES) * i, SEEK_SET) == 0 &&
                 writeRecord(file, e) && std::fseek(file, pos, SEEK_SET) == 0;
        }
        ok = ok && writeInt(file, QEL_ShapeTable::kindOf(e.shape)) && e.shape->writeRaw(file);
    }
    return ok;
}

int QEL_PicTable::save(const char* path) {
    if (!index_ || !path) return 0;
    // openCached() opens files by their full path, so the comparison of cached names below needs
    // the same form.
    std::string full = fullPath(path);
    AtomicFile out;
    if (full.empty() || !out.open(full)) return 0;
    if (!writeTo(out.file())) {
        diagOut("Picture table %s not written\n", path);
        // The old file is replaced only by commit(), so giving up here leaves it as it was.
        out.abandon();
        return 0;
    }
    if (!out.commit()) return 0;
    // A cached handle of that name still shows the old file.
    if (cache_)
        for (int slot = 0; slot < cache_->capacity(); ++slot)
            if (cache_->fileAt(slot) && cache_->nameAt(slot) == full) cache_->close(cache_->fileAt(slot));
    return 1;
}

// ---- PicTableSet ----

PicTableSet::PicTableSet(int count, FileCache* cache)
    : count_(count < 0 ? 0 : count),
      tables_(static_cast<size_t>(count_), nullptr),
      names_(static_cast<size_t>(count_)),
      named_(static_cast<size_t>(count_), false),
      cache_(cache) {}

PicTableSet::~PicTableSet() {
    for (QEL_PicTable* t : tables_) delete t;
}

// A table already opened keeps its file; a new name counts only for a slot not opened yet.
void PicTableSet::setName(int i, const char* name) {
    if (i < 0 || i >= count_) return;
    named_[static_cast<size_t>(i)] = name != nullptr;
    names_[static_cast<size_t>(i)] = name ? name : "";
}

QEL_PicTable* PicTableSet::getTable(int i) {
    if (i < 0 || i >= count_) return nullptr;
    size_t k = static_cast<size_t>(i);
    // The table is kept even when its file was refused, so later calls return the same table
    // without an index and do not open the file again.
    if (!tables_[k] && named_[k])
        tables_[k] = new QEL_PicTable(cache_ ? cache_ : &pictureTableFileCache(), names_[k].c_str());
    return tables_[k];
}

QEL_Shape* PicTableSet::getShape(int i, int index) {
    QEL_PicTable* t = getTable(i);
    return t ? t->getShape(index) : nullptr;
}
