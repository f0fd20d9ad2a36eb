/*
 * Keeps two doubly linked lists in step with their end pointers and counts. List links the
 * caller's own objects directly and takes them over for deletion, while PtrList wraps each raw
 * pointer in a heap node that it creates and deletes itself. In both, taking an end element off
 * goes through the general unlinking code, so the cases for head, tail and middle stand in one
 * place per list. An empty list has both end pointers null and a count of zero.
 */
#include "qel/foundation/List.h"

void List::addHead(ListItem* item) {
    if (first_) {
        // The old head is linked in both directions before first_ moves on, as first_ is the only
        // way to reach it here.
        item->setNext(first_);
        first_->setPrev(item);
    } else {
        item->setNext(nullptr);
        last_ = item;
    }
    item->setPrev(nullptr);
    first_ = item;
    ++count_;
}

void List::addTail(ListItem* item) {
    if (last_) {
        item->setPrev(last_);
        last_->setNext(item);
    } else {
        item->setPrev(nullptr);
        first_ = item;
    }
    item->setNext(nullptr);
    last_ = item;
    ++count_;
}

void List::clear() {
    ListItem* item = first_;
    while (item) {
        // The successor has to be fetched before the delete, because the link lives inside the
        // item being destroyed.
        ListItem* next = item->getNext();
        delete item;
        item = next;
    }
    count_ = 0;
    first_ = last_ = nullptr;
}

ListItem* List::removeHead() {
    ListItem* item = first_;
    if (!item) return nullptr;
    remove(item);
    // remove() leaves the item's own links as they were, so they are reset here and the caller
    // gets an item that no longer points into the list.
    item->setNext(nullptr);
    item->setPrev(nullptr);
    return item;
}

ListItem* List::removeTail() {
    ListItem* item = last_;
    if (!item) return nullptr;
    remove(item);
    item->setNext(nullptr);
    item->setPrev(nullptr);
    return item;
}

void List::remove(ListItem* item) {
    if (!item || count_ == 0) return;
    // With one item left there are no neighbours to relink, so both ends are cleared together. The
    // branches below can then rely on at least two items and update only one end.
    if (count_ == 1) {
        first_ = last_ = nullptr;
        count_ = 0;
        return;
    }
    if (item == first_) {
        first_ = item->getNext();
        if (first_) first_->setPrev(nullptr);
    } else if (item == last_) {
        last_ = item->getPrev();
        if (last_) last_->setNext(nullptr);
    } else {
        if (item->getPrev()) item->getPrev()->setNext(item->getNext());
        if (item->getNext()) item->getNext()->setPrev(item->getPrev());
    }
    --count_;
}

ListItem* List::find(const ListItem* probe) const {
    for (ListItem* item = first_; item; item = item->getNext()) {
        if (probe->isEqual(item)) return item;
    }
    return nullptr;
}

void PtrList::addHead(void* p) {
    // Null is never stored, so a null result from find() or removeHead() always means that there
    // was nothing to return.
    if (!p) return;
    auto* node = new PtrListItem;
    node->setPointer(p);
    if (first_) {
        node->setNext(first_);
        first_->setPrev(node);
    } else {
        last_ = node;
    }
    first_ = node;
    ++count_;
}

void PtrList::addTail(void* p) {
    if (!p) return;
    auto* node = new PtrListItem;
    node->setPointer(p);
    if (last_) {
        node->setPrev(last_);
        last_->setNext(node);
    } else {
        first_ = node;
    }
    last_ = node;
    ++count_;
}

void PtrList::clear() {
    PtrListItem* node = first_;
    while (node) {
        PtrListItem* next = node->next();
        delete node;
        node = next;
    }
    count_ = 0;
    first_ = last_ = nullptr;
}

void* PtrList::removeHead() {
    PtrListItem* node = first_;
    if (!node) return nullptr;
    // The pointer is copied out first because removeNode() deletes the node that holds it.
    void* p = node->getPointer();
    removeNode(node);
    return p;
}

void* PtrList::removeTail() {
    PtrListItem* node = last_;
    if (!node) return nullptr;
    void* p = node->getPointer();
    removeNode(node);
    return p;
}

// Takes the node out of the chain without freeing it; removeNode() does the null and empty checks
// beforehand and the delete afterwards.
void PtrList::unlink(PtrListItem* node) {
    if (count_ == 1) {
        first_ = last_ = nullptr;
        count_ = 0;
        return;
    }
    if (node == first_) {
        first_ = node->next();
        if (first_) first_->setPrev(nullptr);
    } else if (node == last_) {
        last_ = node->prev();
        if (last_) last_->setNext(nullptr);
    } else {
        if (node->prev()) node->prev()->setNext(node->next());
        if (node->next()) node->next()->setPrev(node->prev());
    }
    --count_;
}

void PtrList::removeNode(PtrListItem* node) {
    if (!node || count_ == 0) return;
    unlink(node);
    delete node;
}

PtrListItem* PtrList::findNode(const void* p) const {
    if (!p) return nullptr;
    for (PtrListItem* node = first_; node; node = node->next()) {
        if (node->getPointer() == p) return node;
    }
    return nullptr;
}

void* PtrList::find(const void* p) const {
    PtrListItem* node = findNode(p);
    return node ? node->getPointer() : nullptr;
}

void PtrList::remove(const void* p) {
    // Only the first match goes: with A, B, A in the list, removing A leaves B, A.
    if (PtrListItem* node = findNode(p)) removeNode(node);
}
