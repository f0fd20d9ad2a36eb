// An indexed table of shapes (shape tables, picture tables). Entries may be empty (null).
#pragma once

class QEL_Shape;

class QEL_BaseTable {
public:
    virtual ~QEL_BaseTable() = default;
    virtual void saveTable(const char* path) = 0;
    virtual void saveTableCompressed(const char* path) = 0;
    virtual int getMaxSize() = 0;
    virtual int getCount() = 0;
    virtual void setShape(int index, QEL_Shape* shape) = 0;
    // Loads the table first when it is filled from a file on first use.
    virtual QEL_Shape* getShape(int index) = 0;
    virtual int firstFreeIndex() = 0;
    virtual void convertToMapShapes() {}
};
