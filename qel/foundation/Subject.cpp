/*
 * Keeps the links between subjects and observers consistent while callbacks change them. The side
 * that starts an attach or detach edits its own list first, then calls the other side with a flag
 * of 1, which stops the call from bouncing back. Each pass over the observers registers a Walk on
 * the stack, and every removal goes through removeNode, so a running pass steps over a removed
 * node.
 */
#include "qel/foundation/Subject.h"

#include "platform/log/Diag.h"

QEL_Subject::~QEL_Subject() {
    if (!announced_ && !observers_.isEmpty()) {
        if (attachedAs_ && *attachedAs_ == typeid(QEL_Subject)) {
            announceGone();  // a plain subject: this destructor is the most derived one
        } else {
            diagErr("Error: subject %s destroyed without telling its observers first\n",
                    attachedAs_ ? attachedAs_->name() : "?");
            while (PtrListItem* node = observers_.first()) {
                auto* o = static_cast<QEL_Observer*>(node->getPointer());
                removeNode(node);
                o->detach(this, 1);
            }
        }
    }
    // A notify running further up this thread's stack must not touch this object again.
    for (Walk* w = walks_; w; w = w->outer) w->subjectDestroyed = true;
}

PtrListItem* QEL_Subject::nodeOf(const QEL_Observer* o) const { return observers_.findNode(o); }

void QEL_Subject::removeNode(PtrListItem* node) {
    // Must run before the removal, while node->next() can still be read. With observers A, B and C
    // and a walk about to visit B, removing B leaves that walk at C.
    for (Walk* w = walks_; w; w = w->outer)
        if (w->next == node) w->next = node->next();
    observers_.removeNode(node);
}

void QEL_Subject::attach(QEL_Observer* o, int fromObserver) {
    if (!o) return;
    // Set before the duplicate check, so that a repeated attach also refreshes the recorded class.
    attachedAs_ = &typeid(*this);
    if (nodeOf(o)) return;
    observers_.addTail(o);
    if (!fromObserver) o->attach(this, 1);
}

void QEL_Subject::detach(QEL_Observer* o, int fromObserver) {
    if (!o) return;
    // An observer that is not attached is left alone: it may be gone already.
    PtrListItem* node = nodeOf(o);
    if (!node) return;
    removeNode(node);
    if (!fromObserver) o->detach(this, 1);
}

void QEL_Subject::notify() {
    Walk walk{observers_.first(), walks_, false};
    walks_ = &walk;
    while (PtrListItem* node = walk.next) {
        // Advanced before the call, because update may remove this node. An observer attached
        // during the last one's update is not reached: next is already null.
        walk.next = node->next();
        if (auto* o = static_cast<QEL_Observer*>(node->getPointer())) o->update(this);
        if (walk.subjectDestroyed) return;
    }
    walks_ = walk.outer;
}

void QEL_Subject::announceGone() {
    if (announced_) return;
    // Set before the loop, so a nested call returns at once and the base destructor skips its
    // report.
    announced_ = true;
    Walk walk{observers_.first(), walks_, false};
    walks_ = &walk;
    while (PtrListItem* node = walk.next) {
        walk.next = node->next();
        auto* o = static_cast<QEL_Observer*>(node->getPointer());
        if (!o) continue;
        try {
            o->subjectGone(this);
        } catch (...) {
            diagErr("Error: observer failed while its subject was going\n");
        }
        detach(o, 0);  // nothing when the observer detached (or destroyed) itself meanwhile
    }
    walks_ = walk.outer;
}

QEL_Observer::~QEL_Observer() {
    while (PtrListItem* node = subjects_.first()) {
        auto* s = static_cast<QEL_Subject*>(node->getPointer());
        subjects_.removeNode(node);
        if (s) s->detach(this, 1);
    }
}

void QEL_Observer::attach(QEL_Subject* s, int fromSubject) {
    if (!s || subjects_.find(s)) return;
    subjects_.addTail(s);
    if (!fromSubject) s->attach(this, 1);
}

void QEL_Observer::detach(QEL_Subject* s, int fromSubject) {
    PtrListItem* node = subjects_.findNode(s);
    if (!node) return;
    subjects_.removeNode(node);
    if (!fromSubject) s->detach(this, 1);
}
