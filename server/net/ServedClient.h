// The server's state for one connected client program: who it is, how the server talks back to
// it (connect-back connection, outgoing message buffer, heartbeat), what it does between maps
// and whether it is to be removed. Built in the client's message buffer, every reply leaves
// through the MsgSender operations of this class.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgSender.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/SaveCoalescer.h"
#include "server/net/TravelState.h"

class Hero;
class QEL_SOCK_ServerComm;
class hbServer;

class ServedClient : public MsgSender {
public:
    explicit ServedClient(int clientId);
    virtual ~ServedClient();
    ServedClient(const ServedClient&) = delete;
    ServedClient& operator=(const ServedClient&) = delete;

    int getId() const { return clientId_.load(); }
    void setId(int id);

    // Replaces the connect-back connection with a fresh one that carries the client id (not
    // yet connected: the socket server steps it).
    void createComm();
    QEL_SOCK_ServerComm* getComm() { return comm_.get(); }

    // Server texts, server information (from the live GameServer), then the heartbeat. Runs on
    // the world thread.
    void startSession();
    hbServer* getHeartbeat() { return heartbeat_.get(); }

    // The receive dispatcher; defined with the handlers. Returns the bytes it went through: all
    // of them, or fewer when the client's budget for the world's pass ran out (the caller keeps
    // the rest for the next pass). The budget (messages handled, bytes queued for the client)
    // applies inside the inbound queue's run only.
    // `resumed`: the bytes are the rest of a payload that waited for this pass.
    int processMessages(const unsigned char* bytes, int length, bool resumed = false);
    // Counts the payloads processMessages has begun (1 for the first).
    uint64_t payloadSerial() const { return payloadSerial_; }

    // MsgSender: frames go to the connect-back.
    int send(const unsigned char* frame, int length) override;
    int sendTo(const unsigned char* frame, int length, int target) override;
    int isLeaving() override { return dead.load(); }
    // The connection's send result, -99 without one.
    int msgSend(const unsigned char* bytes, int length);
    int sentBytes();

    MsgBuffer* msgBuffer() { return &msgBuffer_; }
    // A message for many clients fetches what its sends touch a few clients ahead: first this
    // client's connection pointer and buffer state, then (once those are in) the connection's,
    // then the end of the connection's staging buffer (world thread).
    void prefetchForSend() const {
        __builtin_prefetch(&comm_);
        __builtin_prefetch(&msgBuffer_);
    }
    void prefetchConnection() const;
    void prefetchQueueEnd() const;

    // The hero the client plays (owned), or null. setHero deletes the present hero first (after
    // writing a save of it that still waits).
    Hero* getHero() const { return hero_; }
    void setHero(Hero* hero);
    // Every hero whose client this is (its own and any that took control of it) is listed
    // here while it is; the client's end leaves each of them without a client.
    void attachHero(Hero* hero);
    void detachHero(Hero* hero);

    // The live client whose hero is the account's character of that slot, or null. One
    // character is in the world once at most (ServedClientHero.cpp).
    static ServedClient* playing(const AccountSession& account, int slot);
    // Every live client in order of creation.
    static std::vector<ServedClient*> servedClients();
    static int liveCount();

    // Whether the socket server has let the session in. A session opened by a connect frame
    // waits for its connect-back and the player limit; until it is let in, and for good once it
    // is refused, nothing it sends is handled. Clients made outside the socket server are in.
    // World thread only.
    enum class Admission { ADMITTED, WAITING, REFUSED };
    Admission admission = Admission::ADMITTED;

    // Written whole by several threads; nothing resets dead.
    std::atomic<int> dead{0};
    std::atomic<int> idleCount{0};
    // The read line of its frames (read thread) and the line the sweep closes.
    std::atomic<int> lineNumber{0};
    int openedLine = -1;
    int connectAttempts = 0;
    std::string peerAddress;

    // Account and journey between maps; used by the login and map-travel handlers.
    std::string user, password;
    std::string fromMap, fromLink, toMap, toLink;
    int mapCellCount = 0;
    int mapCellsSent = 0;
    int mapInTransit = 0;  // id of the map being downloaded, 0 when idle
    int peacefulMap = 0;
    char textBuffer[516] = {};
    TravelState travel;

    // Runs this client's messages; replies go to its own message buffer. Kept for the client's
    // lifetime so that handlers can hold state between messages.
    ClientMsgHandler handler{this, &msgBuffer_};
    // The hero's saves asked for by the client; a waiting one is written before the hero goes.
    SaveCoalescer saves{*this};

private:
    // One message's share of this pass's budget; false when the budget is spent.
    bool spendPassBudget();
    // The leave notice to the other players, then the hero goes (ServedClientHero.cpp).
    void releaseHero();

    std::atomic<int> clientId_;
    Hero* hero_ = nullptr;
    std::vector<Hero*> attached_;
    uint64_t payloadSerial_ = 0;
    uint64_t budgetPass_ = 0;
    int budgetMessages_ = 0;
    int budgetSentAtStart_ = 0;
    std::unique_ptr<QEL_SOCK_ServerComm> comm_;
    std::unique_ptr<hbServer> heartbeat_;
    MsgBuffer msgBuffer_;
};
