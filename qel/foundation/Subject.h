// Subjects and observers: two-way attach lists. A subject tells its observers when it changes
// (notify) and, while it is still whole, that it goes (subjectGone); either side's destruction
// leaves the other with no pointer to it. Not thread-safe: one thread uses a subject and its
// observers.
//
// Telling observers "while still whole" needs the most derived class's destructor: a base
// destructor runs after the derived parts are gone. So a class derived from QEL_Subject calls
// announceGone() first thing in its destructor, or is created as QEL_FinalSubject<Class>,
// which does it for it. A derived subject that forgot is reported when it is destroyed and its
// observers are detached without being told, rather than shown a half-destroyed object.
#pragma once

#include <typeinfo>

#include "qel/foundation/List.h"

class QEL_Observer;

class QEL_Subject {
public:
    QEL_Subject() = default;
    virtual ~QEL_Subject();
    QEL_Subject(const QEL_Subject&) = delete;
    QEL_Subject& operator=(const QEL_Subject&) = delete;

    // Nothing for a null or already attached observer. fromObserver != 0: the call comes from
    // the observer's side, which has linked itself already.
    void attach(QEL_Observer* o, int fromObserver = 0);
    void detach(QEL_Observer* o, int fromObserver = 0);
    // update(this) on every observer in attachment order. An observer may detach itself or
    // others, or attach new ones, during its update.
    void notify();

    bool isAttached(const QEL_Observer* o) const { return observers_.find(o) != nullptr; }
    int observerCount() const { return observers_.getCount(); }
    PtrListItem* firstObserverNode() const { return observers_.first(); }

protected:
    // subjectGone(this) on every observer in attachment order, then detaches each. Call it
    // first in the destructor of a derived class; later calls do nothing.
    void announceGone();

private:
    // A notify or announce in progress: the node it looks at next. Removing a node moves
    // every walk that was about to look at it on to the following one.
    struct Walk {
        PtrListItem* next;
        Walk* outer;
        bool subjectDestroyed;
    };
    PtrListItem* nodeOf(const QEL_Observer* o) const;
    void removeNode(PtrListItem* node);

    PtrList observers_;
    Walk* walks_ = nullptr;
    bool announced_ = false;
    const std::type_info* attachedAs_ = nullptr;  // the complete class, seen at the last attach
};

class QEL_Observer {
public:
    QEL_Observer() = default;
    virtual ~QEL_Observer();  // detaches from every subject it watches
    QEL_Observer(const QEL_Observer&) = delete;
    QEL_Observer& operator=(const QEL_Observer&) = delete;

    virtual void update(QEL_Subject* subject) = 0;
    // The subject is being destroyed; it is still whole during this call.
    virtual void subjectGone(QEL_Subject* subject) { (void)subject; }

    void attach(QEL_Subject* s, int fromSubject = 0);
    void detach(QEL_Subject* s, int fromSubject = 0);

    bool isWatching(const QEL_Subject* s) const { return subjects_.find(s) != nullptr; }
    int subjectCount() const { return subjects_.getCount(); }
    PtrListItem* firstSubjectNode() const { return subjects_.first(); }

private:
    PtrList subjects_;
};

// A subject class that tells its observers it goes before any of its own parts is destroyed.
template <class T>
class QEL_FinalSubject final : public T {
public:
    using T::T;
    ~QEL_FinalSubject() override { this->announceGone(); }
};
