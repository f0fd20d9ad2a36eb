// The two linked lists of the library: List, an intrusive doubly linked list of ListItem objects
// that owns its items, and PtrList, a doubly linked list of untyped pointers that owns only its
// nodes. Neither is thread-safe; locking is the caller's business.
#pragma once

class ListItem {
public:
    ListItem() = default;
    virtual ~ListItem() = default;
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    // True when this item counts as equal to the other one (only List::find uses it).
    virtual bool isEqual(const ListItem* other) const = 0;

    ListItem* getNext() const { return next_; }
    ListItem* getPrev() const { return prev_; }
    // Raw link writes for the lists; they keep no invariant themselves.
    void setNext(ListItem* item) { next_ = item; }
    void setPrev(ListItem* item) { prev_ = item; }

private:
    ListItem* next_ = nullptr;
    ListItem* prev_ = nullptr;
};

// Owns its items from addHead/addTail until they are removed; clear() and the destructor delete
// every item through its virtual destructor.
class List {
public:
    List() = default;
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    int getCount() const { return count_; }
    ListItem* first() const { return first_; }
    ListItem* last() const { return last_; }
    bool isEmpty() const { return count_ == 0; }

    // The item must not be null; its links are overwritten.
    void addHead(ListItem* item);
    void addTail(ListItem* item);

    void clear();

    // Unlink and return the end item with its links reset; null on an empty list.
    ListItem* removeHead();
    ListItem* removeTail();

    // Unlinks the item without deleting it and without resetting its links. Membership is not
    // checked; a one-item list simply becomes empty.
    void remove(ListItem* item);

    // First item for which probe->isEqual(item) holds, or null.
    ListItem* find(const ListItem* probe) const;

private:
    int count_ = 0;
    ListItem* first_ = nullptr;
    ListItem* last_ = nullptr;
};

// A node of a PtrList; created and deleted by the list alone.
class PtrListItem {
public:
    PtrListItem() = default;
    virtual ~PtrListItem() = default;
    PtrListItem(const PtrListItem&) = delete;
    PtrListItem& operator=(const PtrListItem&) = delete;

    // True when both nodes carry the same pointer.
    virtual bool isEqual(const PtrListItem* other) const { return other && other->pointer_ == pointer_; }

    void* getPointer() const { return pointer_; }
    void setPointer(void* p) { pointer_ = p; }
    PtrListItem* next() const { return next_; }
    PtrListItem* prev() const { return prev_; }
    void setNext(PtrListItem* n) { next_ = n; }
    void setPrev(PtrListItem* p) { prev_ = p; }

private:
    void* pointer_ = nullptr;
    PtrListItem* next_ = nullptr;
    PtrListItem* prev_ = nullptr;
};

// Owns its nodes, never the objects the pointers point to. Iterate with first()/next() or
// last()/prev(), reading getPointer().
class PtrList {
public:
    PtrList() = default;
    ~PtrList() { clear(); }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    int getCount() const { return count_; }
    PtrListItem* first() const { return first_; }
    PtrListItem* last() const { return last_; }
    bool isEmpty() const { return count_ == 0; }

    // A null pointer is ignored; the same pointer may be added more than once.
    void addHead(void* p);
    void addTail(void* p);

    // Deletes the nodes; the pointed-to objects are untouched.
    void clear();

    // Delete the end node and return its pointer; null on an empty list.
    void* removeHead();
    void* removeTail();

    // Unlinks and deletes the node (same rules as List::remove).
    void removeNode(PtrListItem* node);

    // The pointer when some node carries it, else null.
    void* find(const void* p) const;
    // The first node from the head that carries p, or null.
    PtrListItem* findNode(const void* p) const;
    // Removes the first node from the head that carries the pointer.
    void remove(const void* p);

private:
    void unlink(PtrListItem* node);

    int count_ = 0;
    PtrListItem* first_ = nullptr;
    PtrListItem* last_ = nullptr;
};
