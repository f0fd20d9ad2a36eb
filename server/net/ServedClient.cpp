/*
 * Holds together what one client needs while it is served. The constructor enters the object in a
 * process-wide list and adds it to the server's player count, createComm() gives it its line, and
 * startSession() sends the server's texts and starts the heartbeat. Outgoing bytes pass through
 * msgSend() or send() to comm_. The destructor takes all this down in a fixed order.
 */
#include "server/net/ServedClient.h"

#include <fcntl.h>

#include <algorithm>
#include <mutex>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgTypes.h"
#include "server/net/CommPump.h"
#include "server/net/NetSettings.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "server/net/hbServer.h"
#include "server/world/GameServer.h"

namespace {

// A leaf lock: the list is changed by construction and destruction only.
std::mutex& listMutex() {
    // Created at first use, so it is ready even for a client made during static initialisation.
    static std::mutex m;
    return m;
}

std::vector<ServedClient*>& liveList() {
    static std::vector<ServedClient*> list;
    return list;
}

}  // namespace

ServedClient::ServedClient(int clientId) : clientId_(clientId) {
    msgBuffer_.setSender(this);
    {
        std::lock_guard<std::mutex> lock(listMutex());
        liveList().push_back(this);
    }
    if (GameServer* server = GameServer::instance()) server->playerCount.fetch_add(1);
}

ServedClient::~ServedClient() {
    releaseHero();
    // The heartbeat was given pointers to msgBuffer_ and to this object, so it goes while both
    // still exist.
    heartbeat_.reset();
    {
        std::lock_guard<std::mutex> lock(listMutex());
        auto& list = liveList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Counted out before the line closes: whoever sees the line closed sees the count without it.
    if (GameServer* server = GameServer::instance()) server->playerCount.fetch_sub(1);
    comm_.reset();
}

void ServedClient::setId(int id) {
    clientId_ = id;
    if (comm_) comm_->setClientId(id);
}

void ServedClient::createComm() {
    // The old line is gone before a new one is made.
    comm_.reset();
    const NetSettings& s = netSettings();
    // With a pipe, the line gets its own duplicate of the descriptor, so closing the line leaves
    // pipeFd open; otherwise it is built from the connect-back port.
    if (s.pipeFd >= 0)
        comm_ = std::make_unique<QEL_SOCK_ServerComm>(net::TcpSocket(::fcntl(s.pipeFd, F_DUPFD_CLOEXEC, 0)),
                                                      s.outgoingQueueBytes, CommPump::active());
    else
        comm_ = std::make_unique<QEL_SOCK_ServerComm>(s.connectBackPort, s.outgoingQueueBytes,
                                                      s.sendBufferBytes, CommPump::active());
    comm_->setClientId(getId());
    // The line keeps the address of a member, so it must not outlive this object.
    comm_->setDeadFlag(&dead);
}

void ServedClient::startSession() {
    GameServer* server = GameServer::instance();
    if (server) {
        msgBuffer_.putByte(MsgType::SERVER_TEXT);
        msgBuffer_.pushInt(0);
        msgBuffer_.pushString(server->messageOfTheDay);
        msgBuffer_.send();
        msgBuffer_.putByte(MsgType::SERVER_TEXT);
        msgBuffer_.pushInt(1);
        msgBuffer_.pushString(server->worldInfo);
        msgBuffer_.send();
        // The password goes to the client, which compares it; it is never written to a log.
        msgBuffer_.putByte(MsgType::SERVER_INFO);
        msgBuffer_.pushString(server->serverName);
        msgBuffer_.pushString(server->serverPassword);
        msgBuffer_.pushString(server->gmName);
        msgBuffer_.pushString(server->gmEmail);
        msgBuffer_.pushString(server->webPage);
        msgBuffer_.send();
    }
    heartbeat_ = std::make_unique<hbServer>();
    heartbeat_->start(&msgBuffer_, getId(), this);
}

void ServedClient::prefetchConnection() const {
    if (comm_) comm_->prefetchForSend();
}

void ServedClient::prefetchQueueEnd() const {
    if (comm_) comm_->prefetchQueueEnd();
}

// Gives 0 even without a line or when the line reports something else; msgSend() is the one that
// passes the result on.
int ServedClient::send(const unsigned char* frame, int length) {
    if (comm_) comm_->send(frame, length, 0);
    return 0;
}

int ServedClient::sendTo(const unsigned char*, int, int) {
    return 0;
}

int ServedClient::msgSend(const unsigned char* bytes, int length) {
    if (!comm_) {
        diagOut("ServedClient::msgSend - NO commObj!!!!\n");
        return -99;
    }
    return comm_->send(bytes, length, 0);
}

int ServedClient::sentBytes() {
    return comm_ ? comm_->sentBytes() : -99;
}

// Returns a copy, so the caller can walk it without the lock. The pointers are not kept alive by
// it: a client destroyed afterwards leaves a dangling one.
std::vector<ServedClient*> ServedClient::servedClients() {
    std::lock_guard<std::mutex> lock(listMutex());
    return liveList();
}

int ServedClient::liveCount() {
    std::lock_guard<std::mutex> lock(listMutex());
    return static_cast<int>(liveList().size());
}
