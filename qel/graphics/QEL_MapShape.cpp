/*
 * Adds map data to a wrapped shape and stores both as one record. Drawing and measuring go
 * straight to the wrapped shape, while the record methods handle the map integers first and then
 * let the shape handle its own part. The plain-file and compressed forms share one layout, so a
 * change to the field order must be made in both pairs of methods and in getSerializedSize().
 */
#include "qel/graphics/QEL_MapShape.h"

#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/graphics/MGL_Shape.h"

namespace {
bool writeInt(FILE* f, int v) {
    unsigned char b[4];
    storeLE32(static_cast<uint32_t>(v), b);
    return std::fwrite(b, 1, 4, f) == 4;
}
bool readInt(FILE* f, int& v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = static_cast<int>(loadLE32(b));
    return true;
}
}  // namespace

QEL_MapShape::QEL_MapShape(QEL_Shape* shape) : ownsShape_(true), shape_(shape) {}

// The copy borrows the shape, so the owner must outlive every use of the copy.
QEL_MapShape::QEL_MapShape(const QEL_MapShape& other)
    : QEL_Shape(other), ownsShape_(false), shape_(other.shape_) {
    copyMapData(other);
}

QEL_MapShape::~QEL_MapShape() {
    announceGone();
    if (ownsShape_) delete shape_;
}

// The wrapped shape and its ownership are left alone.
void QEL_MapShape::copyMapData(const QEL_MapShape& other) {
    mapType = other.mapType;
    mapKind = other.mapKind;
    std::memcpy(mapValue, other.mapValue, sizeof mapValue);
}

// Creates an owned, empty MGL_Shape when there is none, so writing a record can also create one.
QEL_Shape& QEL_MapShape::wrapped() {
    if (!shape_) {
        shape_ = new MGL_Shape();
        ownsShape_ = true;
    }
    return *shape_;
}

void QEL_MapShape::drawOpaque(int x, int y) {
    if (shape_) shape_->drawOpaque(x, y);
}
void QEL_MapShape::draw(int x, int y) {
    if (shape_) shape_->draw(x, y);
}
void QEL_MapShape::drawScaled(int x1, int y1, int x2, int y2) {
    if (shape_) shape_->drawScaled(x1, y1, x2, y2);
}
void QEL_MapShape::savePCX(const char* path) {
    if (shape_) shape_->savePCX(path);
}
void QEL_MapShape::compress() {
    if (shape_) shape_->compress();
}
void QEL_MapShape::getBounds(int& left, int& top, int& right, int& bottom) {
    if (shape_) shape_->getBounds(left, top, right, bottom);
}

// Once a write fails, ok stays false and the remaining writes are skipped.
bool QEL_MapShape::writeRaw(FILE* file) {
    bool ok = writeInt(file, RECORD_VERSION) && writeInt(file, mapType);
    for (int v : mapValue) ok = ok && writeInt(file, v);
    ok = ok && writeInt(file, mapKind);
    return ok && wrapped().writeRaw(file);
}

// A first integer of 10 is the version and the type follows; a first integer of 3 is itself the
// type of an older record.
bool QEL_MapShape::readRaw(FILE* file) {
    int v;
    if (!readInt(file, v)) return false;
    int type = v;
    if (v >= RECORD_VERSION && !readInt(file, type)) return false;
    int values[VALUES];
    for (int& x : values)
        if (!readInt(file, x)) return false;
    // An older record has no kind, so the present one is kept.
    int kind = mapKind;
    if (v >= RECORD_VERSION && !readInt(file, kind)) return false;
    // Fields change only after all the integers were read, so a record cut short among them leaves
    // the map data as it was.
    mapType = type, mapKind = kind;
    std::memcpy(mapValue, values, sizeof mapValue);
    return wrapped().readRaw(file);
}

bool QEL_MapShape::serializeC(CompressedFile& file) {
    diagOut("QEL_MapShape::serializeC()\n");
    bool ok = file.cWriteInt(RECORD_VERSION) && file.cWriteInt(mapType);
    for (int v : mapValue) ok = ok && file.cWriteInt(v);
    ok = ok && file.cWriteInt(mapKind);
    return ok && wrapped().serializeC(file);
}

bool QEL_MapShape::deserializeC(CompressedFile& file) {
    diagOut("\tQEL_MapShape::deserializeC()\n");
    int v;
    if (file.remaining() < 4 || !file.cReadInt(v)) return false;
    int type = v;
    bool versioned = v >= RECORD_VERSION;
    // The first integer is already consumed: a versioned record needs 4 + 48 + 4 = 56 more bytes,
    // an older one 48. Checking this once lets the reads below go without tests of their own.
    if (file.remaining() < (versioned ? 4 : 0) + 4 * VALUES + (versioned ? 4 : 0)) return false;
    if (versioned) file.cReadInt(type);
    int values[VALUES];
    for (int& x : values) file.cReadInt(x);
    int kind = mapKind;
    if (versioned) file.cReadInt(kind);
    mapType = type, mapKind = kind;
    std::memcpy(mapValue, values, sizeof mapValue);
    return wrapped().deserializeC(file);
}

int QEL_MapShape::getSerializedSize() {
    // Fifteen 4-byte integers: version, type, twelve values and kind.
    return (shape_ ? shape_->getSerializedSize() : 0) + 60;
}
