/*
 * Counts the shapes alive and reports one destroyed while still marked in use.
 */
#include "qel/graphics/QEL_Shape.h"

#include "qel/graphics/Consistency.h"

namespace {
int live = 0;
}

QEL_BaseShape::QEL_BaseShape() {
    ++live;
}

// The in-use mark is copied too, so a copy of a marked shape needs its own clearInUse().
QEL_BaseShape::QEL_BaseShape(const QEL_BaseShape& other) : QEL_Subject(), inUse_(other.inUse_) {
    ++live;
}

QEL_BaseShape::~QEL_BaseShape() {
    --live;
    if (inUse_) consistencyFailure("shape destroyed while in use");
}

int QEL_BaseShape::liveCount() {
    return live;
}
