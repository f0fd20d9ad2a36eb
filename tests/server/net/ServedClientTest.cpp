// Served clients without a network: the live list and the player count, the senders without a
// connection, and the read thread's report when it cannot bind.
#include <gtest/gtest.h>

#include "platform/net/Socket.h"
#include "qel/foundation/MsgBuffer.h"
#include "server/net/NetSettings.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "server/net/ServedClient.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

// These tests drive served clients with no peer behind them. Constructing one enters it in a
// static list and, when a world's server exists, in that server's player count; destroying it
// undoes both. The final test occupies a loopback port itself before the socket server asks for
// it, so a real bind failure travels from the read thread to the waiting caller and the log.
TEST(ServedClientTest, LiveListAndPlayerCountFollowTheObjects) {
    WorldFixture world;
    GameServer& server = world.server();
    auto a = std::make_unique<ServedClient>(1);
    auto b = std::make_unique<ServedClient>(2);
    auto c = std::make_unique<ServedClient>(3);
    EXPECT_EQ(server.playerCount.load(), 3);
    EXPECT_EQ(ServedClient::servedClients(), (std::vector<ServedClient*>{a.get(), b.get(), c.get()}));
    b.reset();
    EXPECT_EQ(server.playerCount.load(), 2);
    EXPECT_EQ(ServedClient::servedClients(), (std::vector<ServedClient*>{a.get(), c.get()}));
    a.reset();
    c.reset();
    EXPECT_EQ(server.playerCount.load(), 0);
    EXPECT_EQ(ServedClient::liveCount(), 0);
}

TEST(ServedClientTest, WithoutAConnectionNothingIsSent) {
    DiagCapture diag;
    ServedClient client(7);
    const unsigned char frame[21] = {0xFC};
    EXPECT_EQ(client.send(frame, 21), 0);
    EXPECT_EQ(client.sendTo(frame, 21, 5), 0);
    EXPECT_EQ(client.sentBytes(), -99);
    EXPECT_EQ(client.msgSend(frame, 21), -99);
    // The comparison is exact, so it also proves that send, sendTo and sentBytes wrote nothing to
    // the log.
    EXPECT_EQ(diag.out(), "ServedClient::msgSend - NO commObj!!!!\n");
    EXPECT_EQ(client.isLeaving(), 0);
    client.dead = 1;
    EXPECT_EQ(client.isLeaving(), 1);
    // A connection that has not connected back takes nothing either.
    client.createComm();
    // A connection object now exists, so the next -99 comes from its unconnected state and not
    // from a missing object.
    ASSERT_NE(client.getComm(), nullptr);
    EXPECT_EQ(client.msgSend(frame, 21), -99);
    client.setId(9);
    EXPECT_EQ(client.getId(), 9);
}

TEST(ServedClientTest, ReadThreadReportsAPortItCannotBind) {
    DiagCapture diag;
    WorldFixture world;
    net::Listener taken;
    std::string err;
    net::Ipv4 loopback;
    net::Ipv4::parse("127.0.0.1", loopback);
    // Port 0 lets the system choose a free port; taken stays open to the end, which keeps that
    // port occupied.
    ASSERT_TRUE(taken.listen(loopback, 0, 1, err)) << err;
    resetNetSettings();
    netSettings().listenAddress = "127.0.0.1";
    {
        SocketServer sockets(world.server());
        sockets.init();
        ASSERT_TRUE(sockets.startReadThread(taken.boundPort()));
        // Starting the thread succeeds even so; the bind failure shows only here, as -1.
        EXPECT_EQ(sockets.waitUntilListening(5000), -1);
        sockets.stopReadThread();
    }
    EXPECT_TRUE(diag.contains("Server Read Error = ")) << diag.out();
    EXPECT_TRUE(diag.contains("Leaving Server Read Thread\n"));
    resetNetSettings();
}

}  // namespace
