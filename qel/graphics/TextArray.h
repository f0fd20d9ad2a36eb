// A growable array of (value, colour, text) items: the columns of the scrolled list. Setting an
// item past the end grows the array to it, new items zero (value 0, colour 0, empty text).
#pragma once

#include <vector>

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_Color.h"

struct TextArrayItem {
    int value = 0;
    MGL_Color color;
    QEL_String text;
};

class TextArray {
public:
    // A growth step of 0 grows by count / 8, kept between 4 and 1024.
    explicit TextArray(int growthStep = 0) : step_(growthStep) {}

    int getCount() const { return static_cast<int>(items_.size()); }
    // Null outside 0..count-1.
    TextArrayItem* itemAt(int i);
    void setText(int i, const QEL_String& text);
    void setValue(int i, int value);
    void setColor(int i, const QEL_Color& color);
    // Keeps the first count items (growing or dropping).
    void setCount(int count);
    int getCapacity() const { return static_cast<int>(items_.capacity()); }
    // "TextArray[%d] = %s\n" for each item.
    void print() const;

private:
    TextArrayItem* grownTo(int i);

    int step_;
    std::vector<TextArrayItem> items_;
};
