// A fixed-bucket hash table from int keys to untyped pointers, built on List. Keys are hashed
// and compared as unsigned 32-bit values. The table deletes its entries, never the values.
// Not thread-safe (the server guards its client table with its own mutex).
#pragma once

#include <cstdint>

#include "qel/foundation/List.h"

class QEL_HashTable {
public:
    class HashItem : public ListItem {
    public:
        HashItem(int key, void* value) : key(key), value(value) {}
        bool isEqual(const ListItem* other) const override;

        int key;
        void* value;
    };

    explicit QEL_HashTable(int bucketCount);
    ~QEL_HashTable();
    QEL_HashTable(const QEL_HashTable&) = delete;
    QEL_HashTable& operator=(const QEL_HashTable&) = delete;

    int bucketOf(int key) const { return static_cast<int>(static_cast<uint32_t>(key) % bucketCount_); }
    HashItem* findItem(int key) const;
    // The stored value, or null when the key is absent.
    void* lookup(int key) const;
    // Replaces the value of a present key; otherwise adds a new item at the head of its bucket.
    void insert(int key, void* value);
    // Unlinks and deletes the key's item; nothing when absent.
    void remove(int key);

    // For walking every entry: each bucket's List holds HashItem entries.
    int getBucketCount() const { return static_cast<int>(bucketCount_); }
    const List& bucket(int index) const { return buckets_[index]; }
    // Number of entries in all buckets.
    int getCount() const;

private:
    uint32_t bucketCount_;
    List* buckets_;
};
