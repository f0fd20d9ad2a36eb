// A growable array of untyped pointers. Indexes are not checked: passing one outside the array
// is the caller's fault. Every slot that growth creates is null.
#pragma once

class PtrArray {
public:
    PtrArray() = default;
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    int getSize() const { return size_; }
    int getCapacity() const { return capacity_; }
    int getGrowBy() const { return growBy_; }

    void* getAt(int index) const { return data_[index]; }
    void** elementAt(int index) { return &data_[index]; }
    void setAt(int index, void* p) { data_[index] = p; }
    // Grows the array to index + 1 elements first when the index is at or past the size.
    void setAtGrow(int index, void* p);

    // A grow-by other than -1 is stored first (0 = automatic: size / 8, clamped to 4..1024).
    // Shrinking never frees, except that size 0 frees everything.
    void setSize(int newSize, int growBy = -1);

    // Inserts count copies of p at the index, moving later elements up; past the end the array
    // grows to index + count with the new slots null.
    void insertAt(int index, void* p, int count = 1);
    // Moves the elements after the removed range down; the capacity stays.
    void removeAt(int index, int count = 1);

private:
    void** data_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
    int growBy_ = 0;
};
