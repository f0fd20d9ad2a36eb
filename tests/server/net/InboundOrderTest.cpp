// Received items and time requests run in the order of their times: an item runs where a request
// due at its arrival would, after every request that was due before it came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/InboundQueue.h"

namespace {

std::vector<std::string> ran;

class Item : public InboundItem {
public:
    Item(int client, std::string name) : client_(client), name_(std::move(name)) {}
    int inboundClientId() const override { return client_; }
    bool runInbound() override {
        ran.push_back(name_);
        delete this;
        return true;
    }

private:
    int client_;
    std::string name_;
};

class Timer : public QEL_Callback {
public:
    explicit Timer(std::string name) : name_(std::move(name)) {}
    void callback(int) override { ran.push_back(name_); }
    QEL_TimeReq request;

private:
    std::string name_;
};

class InboundOrder : public ::testing::Test {
protected:
    InboundOrder() {
        QEL_TimeReq::resetForTests();
        InboundQueue::get().clear();
        ran.clear();
    }
    ~InboundOrder() override {
        InboundQueue::get().clear();
        QEL_TimeReq::resetForTests();
    }
    // Passes as the world thread makes them, until nothing waits.
    int passes() {
        int n = 0;
        for (; n < 10 && (InboundQueue::get().pending() || QEL_TimeReq::msUntilNextDue(1000) == 0); ++n)
            QEL_TimeReq::runDue();
        return n;
    }
    FakeClock clock{5000};
};

TEST_F(InboundOrder, ARequestDueBeforeAnItemCameRunsBeforeIt) {
    Timer tick("tick"), later("later");
    InboundQueue::get().push(new Item(1, "a1"));
    InboundQueue::get().push(new Item(2, "b1"));
    tick.request.schedule(QEL_Time::delay(3), &tick, 0);    // due at 5003
    later.request.schedule(QEL_Time::delay(9), &later, 0);  // due at 5009
    clock.advance(5);                                       // a long pass: the tick is overdue
    InboundQueue::get().push(new Item(1, "a2"));
    InboundQueue::get().push(new Item(2, "b2"));
    clock.advance(5);
    InboundQueue::get().push(new Item(1, "a3"));
    EXPECT_GE(passes(), 2);
    // Each item after every request due before it came; a client's items stay in order.
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1", "tick", "a2", "b2", "later", "a3"}));
}

TEST_F(InboundOrder, ItemsBeforeAnyOverdueRequestRunInOnePass) {
    Timer tick("tick");
    tick.request.schedule(QEL_Time::delay(20), &tick, 0);
    for (int i = 0; i < 5; ++i) {
        InboundQueue::get().push(new Item(i % 2, "m" + std::to_string(i)));
        clock.advance(1);
    }
    QEL_TimeReq::runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4"}));
    EXPECT_FALSE(InboundQueue::get().pending());
}

}  // namespace
