/*
 * Exercises a list of integer points through its public calls: changes at both ends, lookup by
 * position, copying, pair comparison and the printed form. Each test builds its own paths, so none
 * relies on another.
 */
#include <gtest/gtest.h>

#include "qel/foundation/Path.h"
#include "tests/support/DiagCapture.h"

namespace {

TEST(PathTest, EndsAndRemoval) {
    QEL_Path p;
    // The -7 shows whether a failed getter wrote to its output.
    int x = -7, y = -7;
    EXPECT_FALSE(p.getFirst(x, y));
    EXPECT_FALSE(p.getPoint(1, x, y));
    EXPECT_EQ(x, -7);
    p.removeHead();  // empty: nothing
    p.removeTail();
    p.addTail(2, 3);
    p.removeHead();
    EXPECT_TRUE(p.isEmpty());
    p.addTail(2, 3);
    p.addHead(1, 1);
    p.addTail(4, 5);
    ASSERT_TRUE(p.getFirst(x, y));
    // One number checks both coordinates: (1, 1) gives 11, and (4, 5) gives 45 below.
    EXPECT_EQ(x * 10 + y, 11);
    ASSERT_TRUE(p.getLast(x, y));
    EXPECT_EQ(x * 10 + y, 45);
    p.removeTail();
    EXPECT_EQ(p.getCount(), 2);
    p.clear();
    EXPECT_TRUE(p.isEmpty());
}

TEST(PathTest, GetPointCountsFromOneAndClamps) {
    QEL_Path p;
    p.addTail(1, 10);
    p.addTail(2, 20);
    p.addTail(3, 30);
    // Positions below 1 give the first point and those past the count give the last: -5 yields (1,
    // 10), 100 yields (3, 30).
    const int expected[][2] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {100, 3}};
    for (auto& e : expected) {
        int x = 0, y = 0;
        ASSERT_TRUE(p.getPoint(e[0], x, y));
        EXPECT_EQ(x, e[1]) << "index " << e[0];
        EXPECT_EQ(y, e[1] * 10);
    }
}

TEST(PathTest, AssignmentCopiesPointsAndPairsCompare) {
    QEL_Path a, b;
    a.addTail(1, 2);
    a.addTail(3, 4);
    b.addTail(9, 9);
    b = a;
    a = a;  // self-assignment keeps the points
    EXPECT_EQ(a.getCount(), 2);
    ASSERT_EQ(b.getCount(), 2);
    // Emptying a must leave b's nodes intact, so assignment has to make new ones.
    a.clear();
    QEL_Pair* n = b.firstNode();
    QEL_Pair probe(1, 2);
    EXPECT_TRUE(n->isEqual(&probe));
    EXPECT_FALSE(n->isEqual(QEL_Path::nextNode(n)));
    EXPECT_EQ(QEL_Path::nextNode(QEL_Path::nextNode(n)), nullptr);
}

TEST(PathTest, PrintFormat) {
    DiagCapture diag;
    QEL_Path p;
    p.print();
    p.addTail(5, -6);
    p.print();
    EXPECT_EQ(diag.out(), "PATH:\n\tpath size = 0\nPATH:\n\t5,-6\n");
}

}  // namespace
