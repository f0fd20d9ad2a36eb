/*
 * Carries a copy of received bytes to the client's dispatcher and keeps account of every ClientMsg
 * in existence. Constructor and destructor both go through adjustCount, which updates the
 * per-client count and the set of live messages under one mutex. After post, a run finds the
 * client by id and either deletes the message or keeps the unread bytes for another run. queuedFor
 * reads the counts, and discardPending uses the live set to delete what is left.
 */
#include "server/net/ClientMsg.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"

namespace {

// Messages of a session that has ended.
DiagGate goneLines;

// A leaf lock: taken for a count change only, never while calling out.
std::mutex& countsMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<int, int>& counts() {
    static std::unordered_map<int, int> c;
    return c;
}

std::unordered_set<ClientMsg*>& live() {
    static std::unordered_set<ClientMsg*> messages;
    return messages;
}

void adjustCount(ClientMsg* msg, int clientId, int delta) {
    std::lock_guard<std::mutex> lock(countsMutex());
    int& n = counts()[clientId];
    n += delta;
    // Only clients with messages keep an entry. n refers into the map and must not be used after
    // this erase. The test also covers a message destroyed after the counts were reset: its new
    // entry goes from 0 to -1 and is removed.
    if (n <= 0) counts().erase(clientId);
    if (delta > 0) {
        live().insert(msg);
    } else {
        live().erase(msg);
    }
}

ServedClient* findClientForMessage(int clientId) {
    GameServer* server = GameServer::instance();
    return server ? server->findClient(clientId) : nullptr;
}

}  // namespace

ClientMsg::ClientMsg(int clientId, const unsigned char* bytes, int length) : clientId_(clientId) {
    // Null or empty input leaves an empty batch, which is counted like any other.
    if (bytes && length > 0) bytes_.assign(bytes, bytes + length);
    adjustCount(this, clientId_, 1);
}

ClientMsg::~ClientMsg() {
    adjustCount(this, clientId_, -1);
}

void ClientMsg::post() {
    InboundQueue::get().push(this);
}

void ClientMsg::callback(int) {
    ServedClient* client = findClientForMessage(clientId_);
    if (client) {
        client->processMessages(bytes_.data(), static_cast<int>(bytes_.size()));
    } else {
        goneLines.out("could not find client (clientId = %d)\n", clientId_);
    }
    delete this;
}

// True means the message has deleted itself and must not be touched again; false means it is still
// alive with bytes left.
bool ClientMsg::runInbound() {
    ServedClient* client = findClientForMessage(clientId_);
    if (!client) {
        goneLines.out("could not find client (clientId = %d)\n", clientId_);
        delete this;
        return true;
    }
    const int n = static_cast<int>(bytes_.size());
    const int done = client->processMessages(bytes_.data(), n, resumed_);
    if (done >= n) {
        delete this;
        return true;
    }
    // With 10 bytes and 6 done, the last 4 move to the front, so the next run starts at an unread
    // message.
    bytes_.erase(bytes_.begin(), bytes_.begin() + done);
    resumed_ = true;
    parked_ = client->handler.accountCheckPending();
    return false;
}

int ClientMsg::queuedFor(int clientId) {
    std::lock_guard<std::mutex> lock(countsMutex());
    auto it = counts().find(clientId);
    return it == counts().end() ? 0 : it->second;
}

void ClientMsg::resetQueuedCountsForTests() {
    std::lock_guard<std::mutex> lock(countsMutex());
    counts().clear();
}

int ClientMsg::discardPending() {
    std::lock_guard<CriticalSection> queue(QEL_TimeReq::queueLock());
    InboundQueue::get().clear();
    // The set is copied because each delete takes countsMutex and erases from live(); deleting
    // under the lock or while walking the set would break both.
    std::vector<ClientMsg*> pending;
    {
        std::lock_guard<std::mutex> lock(countsMutex());
        pending.assign(live().begin(), live().end());
    }
    for (ClientMsg* m : pending) delete m;
    return static_cast<int>(pending.size());
}
