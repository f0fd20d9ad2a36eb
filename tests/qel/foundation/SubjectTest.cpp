/*
 * Checks the link between QEL_Subject and QEL_Observer, which either side may make and which must
 * vanish from both when one of them is destroyed. Watchers write their calls into one shared list,
 * emptied before each test, so the tests can compare both the number and the order of calls. Much
 * of the rest changes the links, or deletes objects, from inside a callback while the subject is
 * still walking its observers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qel/foundation/Subject.h"
#include "tests/support/DiagCapture.h"

namespace {

std::vector<std::string> events;

struct Watcher : QEL_Observer {
    std::string name;
    std::function<void(QEL_Subject*)> onUpdate;
    explicit Watcher(std::string n) : name(std::move(n)) {}
    void update(QEL_Subject* s) override {
        // Logged before the action runs, because the action may delete the subject or another
        // observer.
        events.push_back(name + ":update");
        if (onUpdate) onUpdate(s);
    }
    void subjectGone(QEL_Subject*) override { events.push_back(name + ":gone"); }
};

// A subject with state of its own that observers read while it goes.
class Picture : public QEL_Subject {
public:
    explicit Picture(std::string t) : title(std::move(t)) {}
    // Announcing from this destructor body lets observers still read title; once the base
    // destructor runs, the object is no longer a Picture.
    ~Picture() override { announceGone(); }
    std::string title;
};

struct TitleReader : QEL_Observer {
    std::string seen;
    void update(QEL_Subject*) override {}
    // Told too late, the cast would give null and reading the title would fail.
    void subjectGone(QEL_Subject* s) override { seen = dynamic_cast<Picture*>(s)->title; }
};

class SubjectTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
};

TEST_F(SubjectTest, DestroyingASubjectTellsEachObserverOnceInOrder) {
    Watcher a("a"), b("b"), c("c");
    auto* s = new QEL_Subject;
    s->attach(&a);
    b.attach(s);  // either side may start
    s->attach(&c);
    s->attach(&a);  // twice from either side: still one link
    a.attach(s);
    // Five attach calls leave three links, since repeating a pair adds nothing.
    EXPECT_EQ(s->observerCount(), 3);
    EXPECT_EQ(a.subjectCount(), 1);
    delete s;
    EXPECT_EQ(events, (std::vector<std::string>{"a:gone", "b:gone", "c:gone"}));
    for (Watcher* w : {&a, &b, &c}) EXPECT_EQ(w->subjectCount(), 0);
}

TEST_F(SubjectTest, DerivedSubjectIsStillWholeWhenObserversAreTold) {
    TitleReader r1, r2;
    {
        Picture p("castle");
        p.attach(&r1);
        auto* q = new QEL_FinalSubject<Picture>("tower");
        q->attach(&r2);
        delete q;
    }
    EXPECT_EQ(r1.seen, "castle");
    EXPECT_EQ(r2.seen, "tower");
    EXPECT_EQ(r1.subjectCount() + r2.subjectCount(), 0);
}

TEST_F(SubjectTest, DerivedSubjectThatForgetsIsReportedAndLeavesNoLink) {
    // Its destructor does not announce, so data is already gone when the base destructor finds the
    // link. The base then drops the link and reports it without calling the observer.
    struct Careless : QEL_Subject {
        std::string data = "x";
    };
    DiagCapture diag;
    Watcher w("w");
    {
        Careless c;
        c.attach(&w);
    }
    EXPECT_TRUE(events.empty()) << "not told through a half-destroyed object";
    EXPECT_EQ(w.subjectCount(), 0);
    EXPECT_TRUE(diag.contains("without telling its observers"));
}

TEST_F(SubjectTest, DestroyingAnObserverDetachesItEverywhere) {
    QEL_Subject s1, s2;
    Watcher keep("keep");
    {
        Watcher gone("gone");
        s1.attach(&gone);
        s2.attach(&gone);
        s1.attach(&keep);
    }
    EXPECT_EQ(s1.observerCount(), 1);
    EXPECT_EQ(s2.observerCount(), 0);
    // A link left to the destroyed watcher would make these calls reach a dead object.
    s1.notify();
    s2.notify();
    EXPECT_EQ(events, (std::vector<std::string>{"keep:update"}));
}

TEST_F(SubjectTest, ObserversMayDetachOrDestroyOthersDuringNotify) {
    QEL_Subject s;
    Watcher a("a"), c("c");
    auto* b = new Watcher("b");
    // Removing the observer being called must not keep the walk from reaching b and c.
    a.onUpdate = [&](QEL_Subject* subj) { subj->detach(&a); };  // itself
    s.attach(&a);
    s.attach(b);
    s.attach(&c);
    // c destroys its successor d: the walk must not reach the freed node.
    Watcher* d = new Watcher("d");
    s.attach(d);
    c.onUpdate = [&](QEL_Subject*) {
        delete d;
        d = nullptr;
    };
    s.notify();
    EXPECT_EQ(events, (std::vector<std::string>{"a:update", "b:update", "c:update"}));
    // Four were attached; a detached itself and d was destroyed, so b and c remain.
    EXPECT_EQ(s.observerCount(), 2);
    events.clear();
    // A watcher detached before its turn is not called in the same pass, although the walk had
    // already begun.
    b->onUpdate = [&](QEL_Subject*) { s.detach(&c); };  // the one after it
    s.notify();
    EXPECT_EQ(events, (std::vector<std::string>{"b:update"}));
    delete b;
}

TEST_F(SubjectTest, ObserverMayDestroyTheSubjectInsideNotify) {
    auto* s = new QEL_Subject;
    Watcher a("a"), b("b");
    // Deleting the subject ends the walk: b hears that it is gone and gets no update, and notify()
    // may not touch the subject afterwards.
    a.onUpdate = [&](QEL_Subject* subj) { delete subj; };
    s->attach(&a);
    s->attach(&b);
    s->notify();
    EXPECT_EQ(events, (std::vector<std::string>{"a:update", "a:gone", "b:gone"}));
}

TEST_F(SubjectTest, ObserverMayDeleteItselfWhenTold) {
    struct SelfDeleting : QEL_Observer {
        void update(QEL_Subject*) override {}
        // The subject may not use this observer or its link once the call returns.
        void subjectGone(QEL_Subject*) override { delete this; }
    };
    auto* s = new QEL_Subject;
    Watcher w("w");
    s->attach(new SelfDeleting);
    s->attach(&w);
    delete s;
    EXPECT_EQ(events, (std::vector<std::string>{"w:gone"}));
}

TEST_F(SubjectTest, ObserverThatThrowsWhenToldDoesNotStopTheOthers) {
    struct Thrower : QEL_Observer {
        void update(QEL_Subject*) override {}
        // A destructor is noexcept by default, so an exception leaving it would end the program;
        // it has to be caught around each observer.
        void subjectGone(QEL_Subject*) override { throw 1; }
    } thrower;
    DiagCapture diag;
    Watcher w("w");
    {
        QEL_Subject s;
        s.attach(&thrower);
        s.attach(&w);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"w:gone"}));
    EXPECT_EQ(thrower.subjectCount(), 0);
    EXPECT_TRUE(diag.contains("Error: observer failed"));
}

TEST_F(SubjectTest, NullPointersAreIgnored) {
    QEL_Subject s;
    Watcher w("w");
    s.attach(nullptr);
    s.detach(nullptr);
    w.attach(nullptr);
    w.detach(nullptr);
    s.attach(&w);
    s.detach(&w);
    // Detaching a watcher that is no longer linked changes nothing.
    s.detach(&w);
    EXPECT_EQ(s.observerCount(), 0);
    EXPECT_EQ(w.subjectCount(), 0);
}

}  // namespace
