// Sends of the world thread: a pass only queues them; the pump writes each connection's queue
// once the pass is over, whole and in order.
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "server/net/CommPump.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "server/net/ServedClient.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "tests/server/net/LiveServerFixture.h"

TEST(DeferredSendTest, APassQueuesAndThePumpWritesAfterIt) {
    LiveServer live;
    ASSERT_TRUE(live.started());
    auto a = live.session(testClientAddress(0));
    auto b = live.session(testClientAddress(1));
    ASSERT_TRUE(a && b);
    const uint64_t roundsBefore = live.sockets().pump().notedRounds();
    size_t queuedInPass = 0;
    ASSERT_TRUE(live.world().runOnWorld([&] {
        for (ScriptedClient* c : {a.get(), b.get()}) {
            ServedClient* served = live.server().findClient(static_cast<int>(c->clientId()));
            ASSERT_NE(served, nullptr);
            for (int i = 0; i < 20; ++i) {
                served->msgBuffer()->putByte(MsgType::PONG);
                served->msgBuffer()->send();
            }
            queuedInPass += served->getComm()->queuedBytes();
        }
    }));
    // Nothing was written during the pass: all of it waited in the queues.
    EXPECT_GT(queuedInPass, 0u);
    for (ScriptedClient* c : {a.get(), b.get()}) {
        ScriptedMsg m;
        int pongs = 0;
        while (pongs < 20 && c->waitFor(MsgType::PONG, m, 5000)) ++pongs;
        EXPECT_EQ(pongs, 20);
    }
    EXPECT_GT(live.sockets().pump().notedRounds(), roundsBefore);
    // Other threads still write at once.
    EXPECT_FALSE(CommPump::sendsDeferredHere());
}
