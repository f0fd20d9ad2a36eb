/*
 * Checks two doubly linked containers: a List whose items carry their own links, and a PtrList
 * that holds plain pointers in separate nodes. The helper item compares by value and can count its
 * own destruction, which lets the tests see who frees what. After a change to a list, a walker
 * reads it from both ends, compares the two orders and the stored count, and hands back the
 * contents for comparison with the expected sequence. Items taken out of a List belong to the test
 * from then on and are deleted there, while those still inside go with the list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qel/foundation/List.h"

namespace {

// The walkers and isEqual downcast without a check, so a List used with them may hold nothing but
// Item objects.
struct Item : ListItem {
    explicit Item(int v, int* deletions = nullptr) : value(v), deletions(deletions) {}
    ~Item() override {
        // The counter is borrowed and must outlive the item; with the default null pointer the
        // destruction goes uncounted.
        if (deletions) ++*deletions;
    }
    bool isEqual(const ListItem* other) const override {
        return static_cast<const Item*>(other)->value == value;
    }
    int value;
    int* deletions;
};

// Walks both link chains and checks them against each other and the count.
std::vector<int> forward(const List& list) {
    std::vector<int> values;
    for (ListItem* i = list.first(); i; i = i->getNext()) values.push_back(static_cast<Item*>(i)->value);
    std::vector<int> backward;
    for (ListItem* i = list.last(); i; i = i->getPrev())
        backward.insert(backward.begin(), static_cast<Item*>(i)->value);
    EXPECT_EQ(values, backward);
    EXPECT_EQ(static_cast<int>(values.size()), list.getCount());
    return values;
}

// The same two-way check for PtrList. The stored pointers are cast to int*, so pass only lists
// filled with int addresses. A mismatch is reported but does not stop the walk, and the forward
// order is still returned.
std::vector<int*> pointers(const PtrList& list) {
    std::vector<int*> out;
    for (PtrListItem* n = list.first(); n; n = n->next()) out.push_back(static_cast<int*>(n->getPointer()));
    std::vector<int*> back;
    for (PtrListItem* n = list.last(); n; n = n->prev())
        back.insert(back.begin(), static_cast<int*>(n->getPointer()));
    EXPECT_EQ(out, back);
    EXPECT_EQ(static_cast<int>(out.size()), list.getCount());
    return out;
}

}  // namespace

TEST(List, AddHeadAndTailKeepBothChains) {
    List list;
    EXPECT_TRUE(list.isEmpty());
    list.addTail(new Item(2));
    list.addHead(new Item(1));
    list.addTail(new Item(3));
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3}));
}

TEST(List, RemoveHeadOrTailOfEmptyAndSingleList) {
    List list;
    EXPECT_EQ(list.removeHead(), nullptr);
    EXPECT_EQ(list.removeTail(), nullptr);

    auto* only = new Item(1);
    list.addTail(only);
    // Removing the sole item must reset both ends of the list and clear the item's own links, and
    // it passes ownership to the caller, hence the delete below.
    ListItem* got = list.removeHead();
    EXPECT_EQ(got, only);
    EXPECT_EQ(got->getNext(), nullptr);
    EXPECT_EQ(got->getPrev(), nullptr);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    delete got;

    list.addTail(new Item(1));
    list.addTail(new Item(2));
    ListItem* tail = list.removeTail();
    EXPECT_EQ(static_cast<Item*>(tail)->value, 2);
    EXPECT_EQ(tail->getPrev(), nullptr);
    EXPECT_EQ(forward(list), (std::vector<int>{1}));
    delete tail;
}

TEST(List, RemoveHeadTailOrMiddleKeepsChainsAndOldLinks) {
    // Each case names the index to remove and the values that must stay: taking index 1 out of 1,
    // 2, 3 leaves 1, 3. Together they cover the head, the tail and a middle item.
    struct Case {
        int removeIndex;
        std::vector<int> left;
    } cases[] = {{0, {2, 3}}, {2, {1, 2}}, {1, {1, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removeIndex);
        List list;
        Item* items[3] = {new Item(1), new Item(2), new Item(3)};
        for (Item* i : items) list.addTail(i);
        Item* victim = items[c.removeIndex];
        // Unlike removeHead and removeTail, remove leaves the victim's own links as they were, so
        // code holding a removed item can still step on to its old neighbours. The links are saved
        // first to prove this.
        ListItem* oldNext = victim->getNext();
        ListItem* oldPrev = victim->getPrev();
        list.remove(victim);
        EXPECT_EQ(forward(list), c.left);
        EXPECT_EQ(victim->getNext(), oldNext);
        EXPECT_EQ(victim->getPrev(), oldPrev);
        delete victim;
    }
}

TEST(List, ClearAndDestroyDeleteEveryItemOnce) {
    int deletions = 0;
    {
        // The inner scope makes the list's destructor run before the last check: clear deletes 5
        // items, the destructor deletes the 2 added afterwards, 7 in total. A double delete would
        // push the count higher.
        List list;
        for (int i = 0; i < 5; ++i) list.addTail(new Item(i, &deletions));
        list.clear();
        EXPECT_EQ(deletions, 5);
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(list.first(), nullptr);
        list.addHead(new Item(9, &deletions));
        list.addHead(new Item(8, &deletions));
    }
    EXPECT_EQ(deletions, 7);
}

TEST(List, FindUsesTheProbesEquality) {
    List list;
    for (int i = 1; i <= 3; ++i) list.addTail(new Item(i));
    // The probes live on the stack and are never added to the list. The search matches by isEqual
    // and must return the stored item, not the probe itself.
    Item probe(2), missing(7);
    ASSERT_NE(list.find(&probe), nullptr);
    EXPECT_EQ(static_cast<Item*>(list.find(&probe))->value, 2);
    EXPECT_NE(list.find(&probe), &probe);
    EXPECT_EQ(list.find(&missing), nullptr);
}

TEST(PtrList, NullIgnoredDuplicatesKeptRemoveTakesFirst) {
    int a = 1, b = 2;
    PtrList list;
    list.addTail(nullptr);
    list.addHead(nullptr);
    EXPECT_TRUE(list.isEmpty());

    list.addTail(&a);
    list.addTail(&b);
    list.addTail(&a);
    EXPECT_EQ(pointers(list), (std::vector<int*>{&a, &b, &a}));
    // Only the first match goes: a, b, a becomes b, a. Removing a pointer that is not in the list,
    // as with c below, changes nothing.
    list.remove(&a);
    EXPECT_EQ(pointers(list), (std::vector<int*>{&b, &a}));
    EXPECT_EQ(list.find(&a), &a);
    int c = 3;
    EXPECT_EQ(list.find(&c), nullptr);
    list.remove(&c);
    EXPECT_EQ(list.getCount(), 2);
}

TEST(PtrList, RemoveEndsAndNodes) {
    // All four values are zero on purpose or not, it does not matter: the list is compared by
    // address, so equal contents cannot be mixed up.
    int v[4] = {};
    PtrList list;
    EXPECT_EQ(list.removeHead(), nullptr);
    EXPECT_EQ(list.removeTail(), nullptr);
    for (int& x : v) list.addTail(&x);
    EXPECT_EQ(list.removeHead(), &v[0]);
    EXPECT_EQ(list.removeTail(), &v[3]);
    EXPECT_EQ(pointers(list), (std::vector<int*>{&v[1], &v[2]}));
    // With v[1] and v[2] left, this drops v[2]. The null call after it must be a no-op, and
    // removing the last node must reset the tail as well.
    list.removeNode(list.last());
    list.removeNode(nullptr);
    EXPECT_EQ(pointers(list), (std::vector<int*>{&v[1]}));
    list.removeNode(list.first());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.last(), nullptr);
}

TEST(PtrList, ClearLeavesPointedToObjectsAlive) {
    int deletions = 0;
    Item* items[2] = {new Item(1, &deletions), new Item(2, &deletions)};
    {
        PtrList list;
        list.addTail(items[0]);
        list.addHead(items[1]);
        // Clearing and destroying a PtrList free none of the objects pointed to. One item is put
        // back so that the destructor also meets a non-empty list; the test deletes both items
        // itself.
        list.clear();
        EXPECT_TRUE(list.isEmpty());
        list.addTail(items[0]);
    }
    EXPECT_EQ(deletions, 0);
    delete items[0];
    delete items[1];
}
