// MGL_Shape's stored forms: the shape record in plain files and compressed-file images, the
// run-length body, and the PCX writer.
#include "qel/graphics/MGL_Shape.h"

bool MGL_Shape::writeRaw(FILE*) {
    return false;
}
bool MGL_Shape::readRaw(FILE*) {
    return false;
}
bool MGL_Shape::serializeC(CompressedFile&) {
    return false;
}
bool MGL_Shape::deserializeC(CompressedFile&) {
    return false;
}
int MGL_Shape::getSerializedSize() {
    return 0;
}
bool MGL_Shape::writeRunLength(FILE*) {
    return false;
}
bool MGL_Shape::readRunLength(FILE*) {
    return false;
}
void MGL_Shape::savePCX(const char*) {}
int PcxImage::save(const char*) const {
    return -1;
}
int PcxImage::load(const char*) {
    return -1;
}
