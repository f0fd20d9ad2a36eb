#include "server/net/SocketServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/PasswordWorker.h"
#include "server/net/ClientMsg.h"
#include "server/net/InboundQueue.h"
#include "server/net/MapSaveWorker.h"
#include "server/net/NetSettings.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/ServerGuiBridge.h"
#include "server/world/WorldThread.h"

namespace {

// Lines a client can cause; each kind passes a gate of its own.
DiagGate droppedFrameLines;
DiagGate sessionLines;
constexpr int REASON_SERVER_FULL = 1;
}  // namespace

// One piece of periodic work: runs, then schedules itself one period on.
class SocketServer::Periodic : public QEL_Callback {
public:
    Periodic(int periodMs, std::function<void()> work) : periodMs_(periodMs), work_(std::move(work)) {}
    void start() { request_.schedule(QEL_Time::delay(periodMs_), this, 0); }
    void stop() { request_.cancel(); }
    void callback(int) override {
        request_.schedule(QEL_Time::delay(periodMs_), this, 0);
        work_();
    }

private:
    int periodMs_;
    std::function<void()> work_;
    QEL_TimeReq request_;
};

// A connect frame on its way to the world thread; deletes itself once it has run.
class SocketServer::SessionOpen : public InboundItem {
public:
    SessionOpen(SocketServer& owner, unsigned clientId, std::string peer, int lineId)
        : owner_(owner), clientId_(clientId), peer_(std::move(peer)), lineId_(lineId) {
        std::lock_guard<std::mutex> lock(owner_.opensMutex_);
        owner_.opens_.insert(this);
        ++owner_.opensPerClient_[clientId_];
        ++owner_.opensPerLine_[lineId_];
    }
    ~SessionOpen() override {
        std::lock_guard<std::mutex> lock(owner_.opensMutex_);
        owner_.opens_.erase(this);
        if (--owner_.opensPerClient_[clientId_] <= 0) owner_.opensPerClient_.erase(clientId_);
        if (--owner_.opensPerLine_[lineId_] <= 0) owner_.opensPerLine_.erase(lineId_);
    }
    void post() { InboundQueue::get().push(this); }
    int inboundClientId() const override { return static_cast<int>(clientId_); }
    bool runInbound() override {
        owner_.openSession(clientId_, peer_, lineId_);
        delete this;
        return true;
    }

private:
    SocketServer& owner_;
    unsigned clientId_;
    std::string peer_;
    int lineId_;
};

SocketServer::SocketServer(GameServer& server) : server_(server) {}

SocketServer::~SocketServer() {
    shutdown();
}

void SocketServer::init() {
    diagOut("Socket Server Init\n");
    diagOut("Socket Server SetAppMsg\n");
    sink_.setCallback([this](int lineId, unsigned clientId, const char* peer, const unsigned char* bytes,
                             int n) { onMessage(lineId, clientId, peer, bytes, n); });
    sink_.setClosedCallback([this](int lineId, unsigned clientId) { onLineClosed(lineId, clientId); });
}

int SocketServer::start(const char*) {
    diagOut("Starting the Socket Server\n");
    startThreads();
    return 1;
}

void SocketServer::startThreads() {
    startPeriodicWork();
    passwordWorker().start();
    mapSaveWorker().start();
    pump_.start();
    world_ = std::make_unique<WorldThread>(server_);
    world_->start();
    diagOut("Socket Server Start Read Thread\n");
    startReadThread(server_.listenPort);
}

void SocketServer::startPeriodicWork() {
    const NetSettings& s = netSettings();
    if (!connectTimer_) {
        connectTimer_ = std::make_unique<Periodic>(s.connectStepMs, [this] { serviceConnectQueue(); });
        sweepTimer_ = std::make_unique<Periodic>(s.sweepMs, [this] { sweepDeadSessions(); });
        idleTimer_ = std::make_unique<Periodic>(s.idleRuleMs, [this] { ageIdleClients(); });
    }
    connectTimer_->start();
    sweepTimer_->start();
    idleTimer_->start();
}

void SocketServer::stopPeriodicWork() {
    if (!connectTimer_) return;
    connectTimer_->stop();
    sweepTimer_->stop();
    idleTimer_->stop();
}

bool SocketServer::startReadThread(int port) {
    if (readThread_.joinable()) return false;
    char listenAddress[24];
    std::snprintf(listenAddress, sizeof listenAddress, "inet::%d", port);
    diagOut("Starting ReadThread on Port %s\n", listenAddress);
    readShutdown_ = 0;
    boundPort_ = -1;
    try {
        readThread_ = std::thread([this, port] { readThreadMain(port); });
    } catch (const std::system_error&) {
        notifyOperator("Thread Error", "Thread Error");
        return false;
    }
    return true;
}

void SocketServer::readThreadMain(int port) {
    auto socket = std::make_unique<QEL_Socket>();
    const NetSettings& s = netSettings();
    std::string err;
    const bool piped = s.pipeFd >= 0;
    if (!piped) diagOut("Binding server to address %s:%d\n", s.listenAddress.c_str(), port);
    if (piped) {
        pipeLine_ = socket->openPipe(s.pipeFd, err);
        if (pipeLine_ > 0) diagOut("Serving one client on descriptor %d\n", s.pipeFd);
    }
    if (piped ? pipeLine_ <= 0 : !socket->open(s.listenAddress, port, err)) {
        diagOut("Server Read Error = %s\n", err.c_str());
        boundPort_ = 0;
        diagOut("Leaving Server Read Thread\n");
        return;
    }
    socket->setSink(&sink_);
    QEL_Socket::Limits limits;
    limits.maxLines = effectiveMaxLines(server_.playerLimit.load(), descriptorLimit());
    limits.maxLinesPerAddress = s.maxLinesPerAddress;
    limits.idleLineMs = s.idleLineMs;
    limits.bytesPerTurn = s.readBytesPerTurn;
    limits.packetsPerTurn = s.readPacketsPerTurn;
    limits.acceptPauseMs = s.acceptPauseMs;
    socket->setLimits(limits);
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        readSocket_ = socket.get();
    }
    // A pipe has no port: 1 tells the waiters that the line is being read.
    boundPort_ = piped ? 1 : socket->boundPort();
    while (readShutdown_.load() != 1) {
        bool ok;
        {
            // What this turn receives goes to the world thread together, with one wake-up.
            InboundQueue::Batch batch;
            ok = socket->runOnce(500);
        }
        if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    diagOut("Got server shutdown \n");
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        readSocket_ = nullptr;
    }
    socket.reset();
    diagOut("Leaving Server Read Thread\n");
}

void SocketServer::stopReadThread() {
    if (!readThread_.joinable()) return;
    readShutdown_ = 1;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        if (readSocket_) readSocket_->wake();
    }
    readThread_.join();
    diagOut("Shutdown Thread = %d\n", 1);
}

void SocketServer::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    stopPeriodicWork();
    if (world_) world_->stop();
    stopReadThread();
    passwordWorker().stop();
    mapSaveWorker().stop();
    pump_.stop();
    // Nothing runs the queue any more: what was received and not yet run goes unrun.
    {
        std::lock_guard<CriticalSection> queue(QEL_TimeReq::queueLock());
        InboundQueue::get().clear();
        std::set<SessionOpen*> opens;
        {
            std::lock_guard<std::mutex> lock(opensMutex_);
            opens = opens_;
        }
        for (SessionOpen* o : opens) delete o;
    }
    if (world_) ClientMsg::discardPending();
    // As the console's closing does: every served client goes, with no pass running.
    for (ServedClient* c : ServedClient::servedClients()) {
        if (!server_.deleteClient(c->getId())) {
            std::lock_guard<CriticalSection> queue(QEL_TimeReq::queueLock());
            delete c;
        }
    }
}

int SocketServer::waitUntilListening(int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (boundPort_.load() < 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int port = boundPort_.load();
    return port > 0 ? port : -1;
}

int SocketServer::closeLine(int lineId) {
    std::lock_guard<std::mutex> lock(socketMutex_);
    return readSocket_ ? readSocket_->closeLine(lineId) : 0;
}

bool SocketServer::hasLine(int lineId) {
    std::lock_guard<std::mutex> lock(socketMutex_);
    return readSocket_ && readSocket_->hasLine(lineId);
}

void SocketServer::onMessage(int lineId, unsigned clientId, const char* peerText, const unsigned char* frame,
                             int length) {
    if (length <= 0 || !frame) return;
    if (length < FRAME_HEADER_BYTES) {
        droppedFrameLines.out("Packet of %d bytes from %s is shorter than a frame header; dropped\n", length,
                              peerText);
        return;
    }
    const int id = static_cast<int>(clientId);
    const NetSettings& s = netSettings();
    if (frame[FrameHeader::CONNECT] == 1) {
        // Every connect frame ends a session and opens one on the world thread: an address gets
        // a few in a row and then a steady trickle; the excess is dropped.
        const uint32_t now = tickCount();
        auto rate = connectRates_.find(clientId);
        if (rate == connectRates_.end()) {
            if (connectRates_.size() >= 4096) {
                for (auto it = connectRates_.begin(); it != connectRates_.end();)
                    it = it->second.full(now) ? connectRates_.erase(it) : std::next(it);
            }
            rate = connectRates_.emplace(clientId, TokenBucket(s.connectFramesPerSecond, s.connectFrameBurst))
                       .first;
        }
        if (!rate->second.take(now)) {
            if (connectRateGate_.allow(now))
                diagOut("Connect frames from %s come too fast; connect frame dropped\n", peerText);
            return;
        }
        // The old session of this address stops at once (no more frames, no more beats) and is
        // ended on the world thread before the new one opens.
        {
            std::lock_guard<CriticalSection> guard(server_.clientTableMutex);
            if (ServedClient* old = server_.lookupClient(id)) old->dead = 1;
        }
        {
            std::lock_guard<std::mutex> lock(opensMutex_);
            auto it = opensPerClient_.find(clientId);
            if (it != opensPerClient_.end() && it->second >= MAX_OPENS_PER_CLIENT) {
                droppedFrameLines.out("Client %d has %d connect frames waiting; connect frame dropped\n", id,
                                      it->second);
                return;
            }
        }
        (new SessionOpen(*this, clientId, peerText, lineId))->post();
        return;
    }
    {
        std::lock_guard<CriticalSection> guard(server_.clientTableMutex);
        ServedClient* client = server_.findClient(id);
        if (!client || client->dead.load() == 1) return;
        if (client->lineNumber.load() != lineId) {
            droppedFrameLines.out(
                "Frame for client %d from line %d, but its session is on line %d; dropped\n", id, lineId,
                client->lineNumber.load());
            return;
        }
        int queued = ClientMsg::queuedFor(id);
        if (queued >= s.maxQueuedMessages) {
            droppedFrameLines.out("Client %d has %d messages waiting; frame dropped\n", id, queued);
            return;
        }
        client->idleCount = 0;
    }
    // Outside the mutex: receivePacket posts to the queue, whose lock comes first.
    server_.receivePacket(id, frame, length);
}

void SocketServer::openSession(unsigned clientId, const std::string& peerText, int lineId) {
    const int id = static_cast<int>(clientId);
    if (ServedClient* old = server_.lookupClient(id)) {
        sessionLines.out("Found Dupe User and Deleting it\n");
        // A second connect frame on the same line keeps the line for the new session.
        endSession(old, old->lineNumber.load() != lineId);
    }
    ServedClient* client = nullptr;
    {
        // The new client becomes visible to the read thread with its line already set, so that
        // its first frames are not taken for frames from the wrong line.
        std::lock_guard<CriticalSection> guard(server_.clientTableMutex);
        auto& q = server_.connectQueue;
        q.erase(std::remove(q.begin(), q.end(), clientId), q.end());
        server_.connectClient(id);
        client = server_.findClient(id);
        if (client) {
            client->peerAddress = peerText;
            client->lineNumber = lineId;
            client->admission = ServedClient::Admission::WAITING;
            q.push_back(clientId);
        }
    }
    if (!client) {
        sessionLines.out("Error in Getting Client %d\n", id);
        return;
    }
    if (server_.gui) server_.gui->sendPlayerCount();
}

bool SocketServer::lineClaimed(int lineId, const ServedClient* except) {
    {
        std::lock_guard<std::mutex> lock(opensMutex_);
        if (opensPerLine_.count(lineId)) return true;
    }
    for (ServedClient* c : ServedClient::servedClients()) {
        if (c != except && c->dead.load() != 1 && c->lineNumber.load() == lineId) return true;
    }
    return false;
}

void SocketServer::endSession(ServedClient* client, bool closeItsLine) {
    const int id = client->getId();
    if (server_.gui) server_.gui->removeClient(id);
    const int line = client->openedLine >= 0 ? client->openedLine : client->lineNumber.load();
    if (closeItsLine && !lineClaimed(line, client)) closeLine(line);
    // Saving the hero on a disconnect happens in the destructor, once heroes exist.
    if (server_.lookupClient(id) == client) {
        server_.deleteClient(id);
    } else {
        std::lock_guard<CriticalSection> queue(QEL_TimeReq::queueLock());
        delete client;
    }
}

void SocketServer::serviceConnectQueue() {
    // Every waiting client gets one step per call. The walk goes on past a client that connected
    // or was dropped: ending the call there would let only one client through every 250 ms, and
    // under a burst of connections the rest would sit silent until the idle rule killed them.
    const int maxAttempts = netSettings().maxConnectAttempts;
    size_t i = 0;
    for (;;) {
        unsigned id;
        {
            std::lock_guard<CriticalSection> guard(server_.clientTableMutex);
            if (i >= server_.connectQueue.size()) return;
            id = server_.connectQueue[i];
        }
        auto removeEntry = [&] {
            std::lock_guard<CriticalSection> guard(server_.clientTableMutex);
            auto& q = server_.connectQueue;
            if (i < q.size() && q[i] == id) q.erase(q.begin() + static_cast<long>(i));
        };
        ServedClient* client = server_.findClient(static_cast<int>(id));
        if (!client) {
            removeEntry();
            continue;
        }
        if (client->connectAttempts > maxAttempts) {
            removeEntry();
            client->dead = 1;
            sessionLines.out("Removing %d from Connect Queue\n", static_cast<int>(id));
            continue;
        }
        QEL_SOCK_ServerComm* comm = client->getComm();
        if (!comm) {
            ++i;
            continue;
        }
        comm->setAddress(client->peerAddress);
        client->openedLine = client->lineNumber.load();
        if (comm->connectStep(0) == 0) {
            sessionLines.out("Got Connection to Client[%s]\n", client->peerAddress.c_str());
            removeEntry();
            finishConnect(id);
            continue;
        }
        ++client->connectAttempts;
        ++i;
    }
}

void SocketServer::finishConnect(unsigned clientId) {
    ServedClient* client = server_.findClient(static_cast<int>(clientId));
    if (!client) {
        sessionLines.out("Failed to get ServedClient, uid=%d\n", static_cast<int>(clientId));
        return;
    }
    sessionLines.out("Finishing Connect to  = %s\n", client->peerAddress.c_str());
    if (!client->getComm()) return;
    if (server_.gui) server_.gui->addClientRows(static_cast<int>(clientId), "N/A", "0.0.0.0");
    if (liveSessions(client) >= server_.playerLimit.load()) {
        MsgBuffer* buffer = client->msgBuffer();
        buffer->putByte(MsgType::DISCONNECT);
        buffer->pushInt(REASON_SERVER_FULL);
        buffer->send();
        sessionLines.out("Hit Max Players\n");
        // The client answers with LOGOUT; one that does not is ended all the same: nothing it
        // sends is handled, and the sweep closes its line and its connect-back.
        client->admission = ServedClient::Admission::REFUSED;
        client->dead = 1;
        return;
    }
    client->admission = ServedClient::Admission::ADMITTED;
    client->startSession();
}

int SocketServer::liveSessions(const ServedClient* except) {
    int live = 0;
    for (ServedClient* c : ServedClient::servedClients()) {
        if (c != except && c->dead.load() != 1 && c->admission == ServedClient::Admission::ADMITTED) ++live;
    }
    return live;
}

int SocketServer::sweepDeadSessions() {
    // Every ended session goes at once, however many ended since the last sweep.
    int ended = 0;
    for (ServedClient* c : ServedClient::servedClients()) {
        if (c->dead.load() != 1) continue;
        endSession(c, true);
        ++ended;
    }
    if (ended > 0 && server_.gui) server_.gui->sendPlayerCount();
    return 0;
}

void SocketServer::onLineClosed(int lineId, unsigned clientId) {
    // No frame can reach the session of a closed line any more (a new line opens a new session),
    // so the session ends with it.
    std::lock_guard<CriticalSection> guard(server_.clientTableMutex);
    ServedClient* client = server_.lookupClient(static_cast<int>(clientId));
    if (client && client->lineNumber.load() == lineId) client->dead = 1;
    if (lineId == pipeLine_ && onPipeClosed) onPipeClosed();
}

void SocketServer::ageIdleClients() {
    const int limit = netSettings().idleLimit;
    for (ServedClient* c : ServedClient::servedClients()) {
        if (c->dead.load() == 1) continue;
        if (c->idleCount.fetch_add(1) + 1 >= limit) {
            sessionLines.out("Client %d is Dead And Being Removed\n", c->getId());
            c->dead = 1;
        }
    }
}
