/*
 * Pins down how a growable array of untyped pointers sizes its storage and moves its elements. The
 * tests compare size, capacity and slot contents after each resize, insertion or removal, using
 * small integers dressed up as pointers.
 */
#include <gtest/gtest.h>

#include "qel/foundation/PtrArray.h"

namespace {

// The result is only stored and compared, never dereferenced. ptr(0) is expected to equal null, so
// tests that look for null slots number their elements from 1.
void* ptr(int i) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(i));
}

}  // namespace

TEST(PtrArray, GrowthSteps) {
    struct Case {
        const char* what;
        int start;   // size and capacity before
        int growBy;  // -1: leave the stored grow-by (0)
        int newSize;
        // With no grow-by, the step is size / 8 held between 4 and 1024: 100 gives 12, 10 gives 1
        // raised to 4, and 20000 gives 2500 cut to 1024. A request beyond old capacity plus step
        // gets exactly its own size.
        int capacity;  // expected
    } cases[] = {
        {"empty array allocates exactly", 0, -1, 10, 10},
        {"100 grows by 100/8", 100, -1, 101, 112},
        {"10 grows by at least 4", 10, -1, 11, 14},
        {"20000 grows by at most 1024", 20000, -1, 20001, 21024},
        {"explicit grow-by 50", 100, 50, 101, 150},
        {"big jump takes the new size", 10, -1, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtrArray a;
        if (c.start) a.setSize(c.start);
        ASSERT_EQ(a.getCapacity(), c.start);
        a.setSize(c.newSize, c.growBy);
        EXPECT_EQ(a.getSize(), c.newSize);
        EXPECT_EQ(a.getCapacity(), c.capacity);
        for (int i = 0; i < c.newSize; ++i) ASSERT_EQ(a.getAt(i), nullptr) << i;
    }
}

TEST(PtrArray, GrowingKeepsElementsAndNullsNewSlots) {
    PtrArray a;
    for (int i = 0; i < 20; ++i) a.setAtGrow(i, ptr(i + 1));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(a.getAt(i), ptr(i + 1));
    // Shrink then regrow within the capacity: the reused slots must not show old values.
    int cap = a.getCapacity();
    a.setSize(5);
    EXPECT_EQ(a.getCapacity(), cap);
    a.setSize(8);
    EXPECT_EQ(a.getAt(4), ptr(5));
    EXPECT_EQ(a.getAt(5), nullptr);
    EXPECT_EQ(a.getAt(7), nullptr);
    // Size 0 gives up the storage, whereas the shrink to 5 kept it.
    a.setSize(0);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_EQ(a.getCapacity(), 0);
}

TEST(PtrArray, InsertAtInsideAndPastTheEnd) {
    PtrArray a;
    for (int i = 0; i < 3; ++i) a.setAtGrow(i, ptr(i + 1));
    // Index 5 lies past the three elements, so slots 3 and 4 become null and the size is 5 + 2 =
    // 7.
    a.insertAt(5, ptr(9), 2);
    ASSERT_EQ(a.getSize(), 7);
    void* expected[] = {ptr(1), ptr(2), ptr(3), nullptr, nullptr, ptr(9), ptr(9)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a.getAt(i), expected[i]) << i;

    a.insertAt(1, ptr(7), 2);
    void* after[] = {ptr(1), ptr(7), ptr(7), ptr(2), ptr(3), nullptr, nullptr, ptr(9), ptr(9)};
    ASSERT_EQ(a.getSize(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a.getAt(i), after[i]) << i;
}

TEST(PtrArray, RemoveAtMovesTheRestDown) {
    PtrArray a;
    for (int i = 0; i < 6; ++i) a.setAtGrow(i, ptr(i));
    int cap = a.getCapacity();
    // Slots 1 and 2 go, and the three elements behind them move down in order.
    a.removeAt(1, 2);
    ASSERT_EQ(a.getSize(), 4);
    EXPECT_EQ(a.getCapacity(), cap);
    void* expected[] = {ptr(0), ptr(3), ptr(4), ptr(5)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.getAt(i), expected[i]) << i;
    a.removeAt(3);
    EXPECT_EQ(a.getSize(), 3);
    *a.elementAt(0) = ptr(42);
    EXPECT_EQ(a.getAt(0), ptr(42));
}
