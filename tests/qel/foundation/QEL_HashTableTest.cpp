/*
 * Checks a table from integer keys to pointers: how keys map to buckets, how colliding keys live
 * side by side, and that the table does not own the values it is given.
 */
#include <gtest/gtest.h>

#include "qel/foundation/QEL_HashTable.h"

namespace {

int values[8];

}  // namespace

TEST(QEL_HashTable, BucketsOfKeys) {
    QEL_HashTable t(100);
    struct Case {
        // Keys are reduced as unsigned numbers, so a negative key never gives a negative bucket:
        // -1 becomes 4294967295, and modulo 100 that is 95.
        int key;
        int bucket;
    } cases[] = {{0, 0}, {7, 7}, {107, 7}, {99, 99}, {-1, 95}, {INT32_MIN, 48}};
    for (const Case& c : cases) EXPECT_EQ(t.bucketOf(c.key), c.bucket) << c.key;
}

TEST(QEL_HashTable, SharedBucketInsertReplaceRemove) {
    QEL_HashTable t(100);
    EXPECT_EQ(t.lookup(7), nullptr);
    t.insert(7, &values[0]);
    t.insert(107, &values[1]);
    t.insert(-1, &values[2]);
    EXPECT_EQ(t.bucket(7).getCount(), 2);
    EXPECT_EQ(t.lookup(7), &values[0]);
    EXPECT_EQ(t.lookup(107), &values[1]);
    EXPECT_EQ(t.lookup(-1), &values[2]);
    // 207 also falls in bucket 7, so the lookup must compare the keys themselves.
    EXPECT_EQ(t.lookup(207), nullptr);

    t.insert(107, &values[3]);
    EXPECT_EQ(t.lookup(107), &values[3]);
    EXPECT_EQ(t.getCount(), 3);

    t.remove(7);
    t.remove(12345);
    EXPECT_EQ(t.lookup(7), nullptr);
    EXPECT_EQ(t.lookup(107), &values[3]);
    EXPECT_EQ(t.getCount(), 2);
    ASSERT_NE(t.findItem(-1), nullptr);
    EXPECT_EQ(t.findItem(-1)->key, -1);
}

TEST(QEL_HashTable, DestructionLeavesValuesAlone) {
    int* heap = new int(5);
    {
        QEL_HashTable t(3);
        // Keys 1 and 4 share bucket 1 of 3 and hold the same pointer.
        t.insert(1, heap);
        t.insert(4, heap);
    }
    EXPECT_EQ(*heap, 5);  // ASan would flag a delete of the value
    delete heap;
}
