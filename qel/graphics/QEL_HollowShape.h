// A placeholder for the shape at an index of a table: resolved (the table loaded and the
// shape looked up) at its first use and kept. Without a shape it draws nothing and measures 0.
#pragma once

#include "qel/graphics/QEL_Shape.h"

class QEL_BaseTable;

class QEL_HollowShape : public QEL_Shape {
public:
    QEL_HollowShape(QEL_BaseTable* table, int index);
    ~QEL_HollowShape() override;

    // The shape it stands for (null when the table has none there).
    QEL_Shape* resolve();

    int getWidth() override;
    int getHeight() override;
    void drawOpaque(int x, int y) override;
    void draw(int x, int y) override;
    void drawScaled(int x1, int y1, int x2, int y2) override;
    int hasTransparency() override;
    QEL_Color getTransparentColor() override;
    PaletteEntry* getPalette() override;
    int isTransparentAt(int x, int y) override;
    void savePCX(const char* path) override;
    void compress() override;
    int isCompressed() override;
    void getBounds(int& left, int& top, int& right, int& bottom) override;
    bool writeRaw(FILE* file) override;
    void markInUse() override;
    void clearInUse() override;

    QEL_BaseTable* getTable() const { return table_; }
    int getIndex() const { return index_; }

private:
    QEL_BaseTable* table_;
    int index_;
    QEL_Shape* resolved_ = nullptr;
};
