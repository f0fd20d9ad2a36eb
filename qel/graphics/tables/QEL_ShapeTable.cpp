/*
 * Holds an indexed array of shapes, measures and draws them by index, and writes them in a raw or
 * a compressed form that the derived table reads back. A named table starts empty and is loaded by
 * the first method that needs its entries, with loaded_ recording success. loadTable picks the
 * reader by file extension, and both readers rebuild the array entry by entry. The kind number
 * written by kindOf decides which class newShapeOfKind creates, so the two must stay in step.
 */
#include "qel/graphics/tables/QEL_ShapeTable.h"

#include <cstring>
#include <memory>

#include "platform/log/Diag.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_HollowShape.h"
#include "qel/graphics/QEL_MapShape.h"

namespace {
// Room the compressed image keeps beyond its records.
constexpr int MAX_SIZE_SLACK = 80240;
// The smallest a stored entry can be: its kind.
constexpr int MIN_ENTRY_BYTES = 4;

// Null for the empty kind and for an unknown number alike; the readers then leave the entry empty
// and take the next integer as the next entry's kind.
QEL_Shape* newShapeOfKind(int kind) {
    if (kind == QEL_ShapeTable::KIND_SHAPE) return new MGL_Shape();
    if (kind == QEL_ShapeTable::KIND_MAP_SHAPE) return new QEL_MapShape(new MGL_Shape());
    return nullptr;
}
}  // namespace

// ---- QEL_ShapeTable ----

QEL_ShapeTable::~QEL_ShapeTable() {
    resetEntries(0);
}

int QEL_ShapeTable::kindOf(QEL_Shape* shape) {
    if (!shape) return KIND_EMPTY;
    return dynamic_cast<QEL_MapShape*>(shape) ? KIND_MAP_SHAPE : KIND_SHAPE;
}

void QEL_ShapeTable::loadIfNeeded() {
    if (!loaded_ && hasFileName_) loadTable(fileName_.c_str());
}

QEL_Shape* QEL_ShapeTable::entry(int index) const {
    if (index < 0 || index >= shapes_.getSize()) return nullptr;
    return static_cast<QEL_Shape*>(shapes_.getAt(index));
}

void QEL_ShapeTable::resetEntries(int count) {
    if (ownsShapes_)
        for (int i = 0; i < shapes_.getSize(); ++i) delete static_cast<QEL_Shape*>(shapes_.getAt(i));
    shapes_.setSize(0);
    if (count > 0) {
        shapes_.setSize(count);
        for (int i = 0; i < count; ++i) shapes_.setAt(i, nullptr);
    }
}

int QEL_ShapeTable::getCount() {
    loadIfNeeded();
    return shapes_.getSize();
}

void QEL_ShapeTable::setShape(int index, QEL_Shape* shape) {
    // Loading must come first: a load after the store would go through resetEntries and drop the
    // new shape.
    loadIfNeeded();
    if (index < 0) return;
    shapes_.setAtGrow(index, shape);
    // Clearing an entry also trims the empty tail. With shapes at 0 and 3 of four entries,
    // clearing 3 leaves a count of 1, because 1 and 2 are empty as well.
    if (!shape) {
        int n = shapes_.getSize();
        while (n > 0 && !shapes_.getAt(n - 1)) --n;
        shapes_.setSize(n);
    }
}

QEL_Shape* QEL_ShapeTable::getShape(int index) {
    ensureLoaded();
    setGraphicsSystem(0);
    QEL_Shape* shape = entry(index);
    // A hollow entry is handed out resolved, while the size and drawing methods below work on the
    // stored entry itself.
    if (auto* hollow = dynamic_cast<QEL_HollowShape*>(shape)) return hollow->resolve();
    return shape;
}

int QEL_ShapeTable::firstFreeIndex() {
    loadIfNeeded();
    int n = shapes_.getSize();
    for (int i = 0; i < n; ++i)
        if (!shapes_.getAt(i)) return i;
    // Without a gap the answer is one past the end, an index setShape accepts by growing the
    // array.
    return n;
}

void QEL_ShapeTable::convertToMapShapes() {
    setGraphicsSystem(0);
    for (int i = 0; i < shapes_.getSize(); ++i) {
        QEL_Shape* shape = entry(i);
        // Entries that are map shapes already are skipped, so a second call does not wrap them
        // twice.
        if (shape && !dynamic_cast<QEL_MapShape*>(shape)) shapes_.setAt(i, new QEL_MapShape(shape));
    }
}

int QEL_ShapeTable::getMaxSize() {
    loadIfNeeded();
    // Four bytes for the count, four per entry for its kind, the slack, then the shapes' own
    // sizes. Three empty entries give 4 + 12 + 80240 = 80256. The sum is kept in 64 bits so that
    // the cap is applied before narrowing to int.
    long long size = 4 + 4LL * shapes_.getSize() + MAX_SIZE_SLACK;
    for (int i = 0; i < shapes_.getSize(); ++i)
        if (QEL_Shape* shape = entry(i)) size += shape->getSerializedSize();
    return size > CompressedFile::MAX_IMAGE_SIZE ? CompressedFile::MAX_IMAGE_SIZE : static_cast<int>(size);
}

void QEL_ShapeTable::saveTable(const char* path) {
    loadIfNeeded();
    diagOut("Saving shape table %s\n", path ? path : "");
    FILE* f = path ? openFile(path, "wb") : nullptr;
    if (!f) return;
    int n = shapes_.getSize();
    diagOut("  number of shapes = %d\n", n);
    bool ok = writeFileIntOrder(n, f, true) == 1;
    for (int i = 0; i < n && ok; ++i) {
        QEL_Shape* shape = entry(i);
        diagOut(shape ? "Writing shape at position %d\n" : "No shape at position %d\n", i);
        ok = writeFileIntOrder(kindOf(shape), f, true) == 1 && (!shape || shape->writeRaw(f));
    }
    // Buffered bytes may reach the disk only at the close, so its failure also means an incomplete
    // file.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) diagOut("Shape table %s not written whole\n", path);
}

void QEL_ShapeTable::saveTableCompressed(const char* path) {
    // This call also loads a named table; the loop below reads the array directly and depends on
    // that.
    int maxSize = getMaxSize();
    diagOut("saveTableCompressed - maxSize = %d\n", maxSize);
    CompressedFile file(maxSize);
    diagOut("Saving compressed shape table %s\n", path ? path : "");
    int n = shapes_.getSize();
    bool ok = file.cWriteInt(n);
    for (int i = 0; i < n && ok; ++i) {
        QEL_Shape* shape = entry(i);
        ok = file.cWriteInt(kindOf(shape));
        if (shape && ok) {
            diagOut("shp->serializeC() - i = %d\n", i);
            ok = shape->serializeC(file);
        }
    }
    if (!ok || !path) {
        diagOut("Shape table %s not written: its image did not fit\n", path ? path : "");
        return;
    }
    diagOut("compressAndFlush(%s)\n", path);
    file.compressAndFlush(path);
}

int QEL_ShapeTable::getShapeWidth(int index) {
    loadIfNeeded();
    QEL_Shape* shape = entry(index);
    return shape ? shape->getWidth() : 0;
}

int QEL_ShapeTable::getShapeHeight(int index) {
    loadIfNeeded();
    QEL_Shape* shape = entry(index);
    return shape ? shape->getHeight() : 0;
}

void QEL_ShapeTable::drawShape(int index, int x, int y) {
    loadIfNeeded();
    if (QEL_Shape* shape = entry(index)) shape->draw(x, y);
}

void QEL_ShapeTable::drawShapeScaled(int index, int x1, int y1, int x2, int y2) {
    loadIfNeeded();
    if (QEL_Shape* shape = entry(index)) shape->drawScaled(x1, y1, x2, y2);
}

void QEL_ShapeTable::compressAll() {
    for (int i = 0; i < shapes_.getSize(); ++i)
        if (QEL_Shape* shape = entry(i)) shape->compress();
}

// ---- MGL_ShapeTable ----

MGL_ShapeTable::MGL_ShapeTable(int count) {
    resetEntries(count);
}

MGL_ShapeTable::MGL_ShapeTable(const char* fileName) {
    if (fileName) {
        fileName_ = fileName;
        hasFileName_ = true;
    }
}

// A table built in memory has no file to load from: loading it would only empty it.
void MGL_ShapeTable::ensureLoaded() {
    if (!loaded_ && hasFileName_) loadTable(fileName_.c_str());
}

bool MGL_ShapeTable::refuseTable(const char* path, const char* why) {
    diagOut("Shape table refused - %s (%s)\n", why, path ? path : "");
    resetEntries(0);
    return false;
}

bool MGL_ShapeTable::readTable(FILE* file) {
    long size = fileSize(file);
    int count = 0;
    if (!readFileIntOrder(file, &count, true)) return refuseTable(getFileName(), "no count");
    // Each entry takes at least its 4-byte kind, so a 20-byte file has room for (20 - 4) / 4 = 4
    // entries and a count of 5 is refused before the array is sized. An unknown file size leaves
    // no room, and then only a count of 0 passes.
    long room = size < 0 ? 0 : size - 4;
    if (count < 0 || static_cast<long long>(count) * MIN_ENTRY_BYTES > room)
        return refuseTable(getFileName(), "count larger than the file");
    resetEntries(count);
    for (int i = 0; i < count; ++i) {
        int kind = 0;
        if (!readFileIntOrder(file, &kind, true)) return refuseTable(getFileName(), "entry cut short");
        // Until release() hands it to the array, the pointer owns the shape and frees it when its
        // record is refused.
        std::unique_ptr<QEL_Shape> shape(newShapeOfKind(kind));
        if (!shape) continue;
        if (!shape->readRaw(file)) return refuseTable(getFileName(), "shape record refused");
        shapes_.setAt(i, shape.release());
    }
    return true;
}

bool MGL_ShapeTable::deserializeC(CompressedFile& file) {
    diagOut("MGL_ShapeTable::deserializeC()\n");
    int count = 0;
    if (!file.hasImage() || !file.cReadInt(count)) return refuseTable(getFileName(), "no count");
    diagOut("n_shapes = %d\n", count);
    // Nothing is subtracted for the count here, since remaining() is asked after the count has
    // been read.
    if (count < 0 || static_cast<long long>(count) * MIN_ENTRY_BYTES > file.remaining())
        return refuseTable(getFileName(), "count larger than the file");
    resetEntries(count);
    for (int i = 0; i < count; ++i) {
        int kind = 0;
        if (!file.cReadInt(kind)) return refuseTable(getFileName(), "entry cut short");
        std::unique_ptr<QEL_Shape> shape(newShapeOfKind(kind));
        if (!shape) continue;
        diagOut("deserialize shape %d\n", i);
        if (!shape->deserializeC(file)) return refuseTable(getFileName(), "shape record refused");
        shapes_.setAt(i, shape.release());
    }
    return true;
}

void MGL_ShapeTable::loadTable(const char* path) {
    diagOut("***** MGL_ShapeTable - loadTable(%s)\n", path ? path : "(null)");
    loaded_ = 0;
    if (!path || !*path) {
        resetEntries(0);
        return;
    }
    // The last dot decides: "a.old.stb" is read as raw. Just the two spellings below count, so
    // "a.Stb" is opened as a compressed file.
    const char* dot = std::strrchr(path, '.');
    if (!dot) return;
    if (std::strcmp(dot, ".stb") == 0 || std::strcmp(dot, ".STB") == 0) {
        diagOut("opening shape table %s\n", path);
        FILE* f = openFile(path, "rb");
        if (!f) {
            resetEntries(0);
            return;
        }
        bool ok = readTable(f);
        std::fclose(f);
        if (ok) loaded_ = 1;
        return;
    }
    CompressedFile file(path);
    if (!file.hasImage()) {
        resetEntries(0);
        return;
    }
    if (deserializeC(file)) loaded_ = 1;
}
