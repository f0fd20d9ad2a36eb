/*
 * Keeps a list of text items that grows on demand: the setters go through grownTo, which extends
 * the list to reach the index, while itemAt only looks. The setters ignore a negative index, and
 * itemAt answers it with null. Growth may move the items, so a pointer to one must not be kept
 * across it.
 */
#include "qel/graphics/TextArray.h"

#include <algorithm>

#include "platform/log/Diag.h"

TextArrayItem* TextArray::itemAt(int i) {
    return i >= 0 && i < getCount() ? &items_[static_cast<size_t>(i)] : nullptr;
}

void TextArray::setCount(int count) {
    count = std::max(count, 0);
    if (static_cast<size_t>(count) > items_.capacity()) {
        // With no step set, 40 items give a step of 5; the clamp holds it between 4 and 1024.
        int step = step_ > 0 ? step_ : std::clamp(getCount() / 8, 4, 1024);
        items_.reserve(static_cast<size_t>(std::max(count, getCapacity() + step)));
    }
    items_.resize(static_cast<size_t>(count));
}

TextArrayItem* TextArray::grownTo(int i) {
    if (i < 0) return nullptr;
    if (i >= getCount()) setCount(i + 1);
    return &items_[static_cast<size_t>(i)];
}

void TextArray::setText(int i, const QEL_String& text) {
    if (TextArrayItem* item = grownTo(i)) item->text = text;
}

void TextArray::setValue(int i, int value) {
    if (TextArrayItem* item = grownTo(i)) item->value = value;
}

void TextArray::setColor(int i, const QEL_Color& color) {
    if (TextArrayItem* item = grownTo(i)) item->color.setValue(color.getValue());
}

void TextArray::print() const {
    for (size_t i = 0; i < items_.size(); ++i)
        diagOut("TextArray[%d] = %s\n", static_cast<int>(i), items_[i].text.getText());
}
