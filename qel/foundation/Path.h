// A path: a list of grid points that entities walk along, sent to clients as point lists.
#pragma once

#include "qel/foundation/List.h"

class QEL_Pair : public ListItem {
public:
    explicit QEL_Pair(int px = 0, int py = 0) : x(px), y(py) {}
    bool isEqual(const ListItem* other) const override;

    int x, y;
};

class QEL_Path {
public:
    QEL_Path() = default;
    QEL_Path(const QEL_Path& other) { *this = other; }
    virtual ~QEL_Path() = default;  // the list deletes the points

    virtual void addHead(int x, int y);
    virtual void addTail(int x, int y);
    // Remove and delete the end point; nothing on an empty path.
    virtual void removeHead();
    virtual void removeTail();
    virtual void clear();

    // Unless it is the same path: drops its points and copies the other's, in order.
    QEL_Path& operator=(const QEL_Path& other);

    int getCount() const { return points_.getCount(); }
    bool isEmpty() const { return points_.isEmpty(); }
    // The end points; false with the outputs untouched on an empty path.
    bool getFirst(int& x, int& y) const;
    bool getLast(int& x, int& y) const;
    // Counts from 1: index 1 or less is the first point, index count or more the last.
    // False with the outputs untouched on an empty path.
    bool getPoint(int index, int& x, int& y) const;

    QEL_Pair* firstNode() const { return static_cast<QEL_Pair*>(points_.first()); }
    QEL_Pair* lastNode() const { return static_cast<QEL_Pair*>(points_.last()); }
    static QEL_Pair* nextNode(const QEL_Pair* node) {
        return node ? static_cast<QEL_Pair*>(node->getNext()) : nullptr;
    }

    // "PATH:" and one line per point to standard output.
    void print() const;

private:
    List points_;
};
