/*
 * Keeps size_ used slots at the front of a block of capacity_ slots. Allocation happens in
 * setSize, which setAtGrow and insertAt call before they write. A reallocation moves the block, so
 * addresses obtained from elementAt do not survive growth.
 */
#include "qel/foundation/PtrArray.h"

#include <algorithm>
#include <cstring>

PtrArray::~PtrArray() {
    delete[] data_;
}

void PtrArray::setAtGrow(int index, void* p) {
    if (index >= size_) setSize(index + 1);
    data_[index] = p;
}

void PtrArray::setSize(int newSize, int growBy) {
    if (growBy != -1) growBy_ = growBy;
    if (newSize <= 0) {
        delete[] data_;
        data_ = nullptr;
        size_ = capacity_ = 0;
        return;
    }
    if (!data_) {
        data_ = new void*[newSize]();
        size_ = capacity_ = newSize;
        return;
    }
    if (newSize <= capacity_) {
        // Slots given up by an earlier shrink still hold their old pointers, so they are nulled
        // before being used again.
        if (newSize > size_) std::fill(data_ + size_, data_ + newSize, nullptr);
        size_ = newSize;
        return;
    }
    int step = growBy_;
    // A full block of 100 slots steps by 100 / 8 = 12, so asking for 101 allocates 112.
    if (step == 0) step = std::clamp(size_ / 8, 4, 1024);
    int newCapacity = std::max(capacity_ + step, newSize);
    void** block = new void*[newCapacity]();
    std::memcpy(block, data_, sizeof(void*) * size_);
    delete[] data_;
    data_ = block;
    size_ = newSize;
    capacity_ = newCapacity;
}

void PtrArray::insertAt(int index, void* p, int count) {
    if (count <= 0) return;
    if (index < size_) {
        // setSize changes size_, and the move below needs the count from before it.
        int oldSize = size_;
        setSize(size_ + count);
        std::memmove(data_ + index + count, data_ + index, sizeof(void*) * (oldSize - index));
    } else {
        setSize(index + count);
    }
    std::fill(data_ + index, data_ + index + count, p);
}

void PtrArray::removeAt(int index, int count) {
    if (count <= 0) return;
    int after = size_ - (index + count);
    if (after > 0) std::memmove(data_ + index, data_ + index + count, sizeof(void*) * after);
    size_ -= count;
}
