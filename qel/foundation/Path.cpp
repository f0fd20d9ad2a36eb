/*
 * Implements a path as a list of heap-allocated points that belongs to that path alone: adding
 * creates a node, removing deletes it, and copying rebuilds every node.
 */
#include "qel/foundation/Path.h"

#include "platform/log/Diag.h"

// The cast gives null for a null item or another item type, so both simply compare as unequal.
bool QEL_Pair::isEqual(const ListItem* other) const {
    auto* p = dynamic_cast<const QEL_Pair*>(other);
    return p && p->x == x && p->y == y;
}

void QEL_Path::addHead(int x, int y) {
    points_.addHead(new QEL_Pair(x, y));
}

void QEL_Path::addTail(int x, int y) {
    points_.addTail(new QEL_Pair(x, y));
}

void QEL_Path::removeHead() {
    delete points_.removeHead();
}

void QEL_Path::removeTail() {
    delete points_.removeTail();
}

void QEL_Path::clear() {
    points_.clear();
}

QEL_Path& QEL_Path::operator=(const QEL_Path& other) {
    // Without this check, clear() would delete the very points that are about to be copied.
    if (&other == this) return *this;
    clear();
    for (QEL_Pair* p = other.firstNode(); p; p = nextNode(p)) addTail(p->x, p->y);
    return *this;
}

bool QEL_Path::getFirst(int& x, int& y) const {
    QEL_Pair* p = firstNode();
    if (!p) return false;
    x = p->x;
    y = p->y;
    return true;
}

bool QEL_Path::getLast(int& x, int& y) const {
    QEL_Pair* p = lastNode();
    if (!p) return false;
    x = p->x;
    y = p->y;
    return true;
}

bool QEL_Path::getPoint(int index, int& x, int& y) const {
    if (isEmpty()) return false;
    // With three points, index 2 makes one hop to the second, while 3 or more takes the last
    // without walking.
    if (index >= getCount()) return getLast(x, y);
    QEL_Pair* p = firstNode();
    for (int i = 1; i < index; ++i) p = nextNode(p);
    x = p->x;
    y = p->y;
    return true;
}

void QEL_Path::print() const {
    diagOut("PATH:\n");
    if (isEmpty()) diagOut("\tpath size = 0\n");
    for (QEL_Pair* p = firstNode(); p; p = nextNode(p)) diagOut("\t%d,%d\n", p->x, p->y);
}
