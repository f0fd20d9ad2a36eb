/*
 * Maps int keys to pointers by chaining: bucketOf chooses a List, findItem scans it, and lookup,
 * insert and remove all start from that search.
 */
#include "qel/foundation/QEL_HashTable.h"

// Only the keys count here; two items with different values are still equal.
bool QEL_HashTable::HashItem::isEqual(const ListItem* other) const {
    auto* item = dynamic_cast<const HashItem*>(other);
    return item && static_cast<uint32_t>(item->key) == static_cast<uint32_t>(key);
}

// A bucket count below 1 would make every key's bucket undefined; one bucket still works.
QEL_HashTable::QEL_HashTable(int bucketCount)
    : bucketCount_(bucketCount > 0 ? static_cast<uint32_t>(bucketCount) : 1u),
      buckets_(new List[bucketCount_]) {}

QEL_HashTable::~QEL_HashTable() {
    delete[] buckets_;
}

QEL_HashTable::HashItem* QEL_HashTable::findItem(int key) const {
    // The unsigned modulo keeps negative keys in range: with 10 buckets, key -1 becomes 4294967295
    // and lands in bucket 5.
    for (ListItem* item = buckets_[bucketOf(key)].first(); item; item = item->getNext()) {
        auto* hashItem = static_cast<HashItem*>(item);
        if (hashItem->key == key) return hashItem;
    }
    return nullptr;
}

void* QEL_HashTable::lookup(int key) const {
    HashItem* item = findItem(key);
    return item ? item->value : nullptr;
}

void QEL_HashTable::insert(int key, void* value) {
    // Searching first keeps each key unique, which is why remove can stop after one item.
    if (HashItem* item = findItem(key)) {
        item->value = value;
        return;
    }
    buckets_[bucketOf(key)].addHead(new HashItem(key, value));
}

void QEL_HashTable::remove(int key) {
    HashItem* item = findItem(key);
    if (!item) return;
    // Unlink before deleting, or the bucket would keep a dangling node.
    buckets_[bucketOf(key)].remove(item);
    delete item;
}

int QEL_HashTable::getCount() const {
    int n = 0;
    for (uint32_t i = 0; i < bucketCount_; ++i) n += buckets_[i].getCount();
    return n;
}
