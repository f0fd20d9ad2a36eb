// The server's network front. It starts the world thread, the read thread and the connect-back
// pump; turns the frames the read thread delivers into new sessions or into messages for the
// world (both through the inbound queue, all of one read turn with one wake-up); connects back
// to each new client; refuses clients beyond the player limit; and removes dead clients. Connect
// frames of one address are rate-limited, since each replaces a session. Its periodic work (connect-back
// steps every 250 ms, the dead sweep every 500 ms, the idle rule every second) runs as time requests on the
// world thread, so that no client is ever deleted while a pass may use it; a console only shows the results.
// A session ends with its LOGOUT, with its read line, or by the idle and heartbeat rules; the player limit
// counts the sessions that have not ended, and each sweep removes every ended one.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "qel/foundation/TimeReq.h"
#include "server/net/CommPump.h"
#include "server/net/QEL_Socket.h"
#include "server/net/RateLimit.h"

class GameServer;
class ServedClient;
class WorldThread;

class SocketServer {
public:
    explicit SocketServer(GameServer& server);
    virtual ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // "Socket Server Init": connects the read thread's sink to onMessage.
    void init();
    // "Start Server": the periodic work, the pump, the world thread and the read thread.
    int start(const char* text = "");
    void startThreads();
    bool startReadThread(int port);
    // Ends the read thread through its wake descriptor and joins it.
    void stopReadThread();
    // The console's closing: stops the world thread, the read thread and the pump, then
    // deletes every served client. Safe to call twice.
    void shutdown();

    // Schedules the periodic work on the time-request queue (start does this); tests that turn
    // the queue by hand call it alone.
    void startPeriodicWork();
    void stopPeriodicWork();

    // Waits (real time) until the read thread listens; its port (useful with port 0), or -1.
    int waitUntilListening(int timeoutMs);
    int closeLine(int lineId);
    bool hasLine(int lineId);

    // The read thread's sink: one packet of a line.
    void onMessage(int lineId, unsigned clientId, const char* peerText, const unsigned char* frame,
                   int length);
    // The read thread's sink: a line is gone; the session reading from it ends.
    void onLineClosed(int lineId, unsigned clientId);
    // Called on the read thread when the single-player pipe (netSettings().pipeFd) ends.
    std::function<void()> onPipeClosed;

    // The periodic work, on the world thread.
    void serviceConnectQueue();
    void finishConnect(unsigned clientId);
    int sweepDeadSessions();
    void ageIdleClients();
    // Sessions let in whose end has not come, other than `except`: what the player limit counts.
    int liveSessions(const ServedClient* except);

    // Whether a pending session opening or a live session other than `except` reads from the
    // line: such a line is not closed when an older session ends.
    bool lineClaimed(int lineId, const ServedClient* except);

    CommPump& pump() { return pump_; }
    // Session openings posted to the world thread and not yet run; one address may have only a
    // few waiting (MAX_OPENS_PER_CLIENT), so that a flood of connect frames is bounded.
    int pendingOpens() const {
        std::lock_guard<std::mutex> lock(opensMutex_);
        return static_cast<int>(opens_.size());
    }
    static constexpr int MAX_OPENS_PER_CLIENT = 4;

private:
    class Periodic;
    class SessionOpen;
    friend class SessionOpen;

    // World thread: the dupe rule, then the new session, then its place in the connect queue.
    void openSession(unsigned clientId, const std::string& peerText, int lineId);
    // World thread: console rows, table entry, read line, the object. The line is closed only
    // when no newer or pending session claims it.
    void endSession(ServedClient* client, bool closeItsLine);
    void readThreadMain(int port);

    GameServer& server_;
    MessageSink sink_;
    CommPump pump_;
    std::unique_ptr<WorldThread> world_;
    std::unique_ptr<Periodic> connectTimer_, sweepTimer_, idleTimer_;
    mutable std::mutex opensMutex_;
    std::set<SessionOpen*> opens_;  // posted and not yet run
    std::map<unsigned, int> opensPerClient_;
    std::map<int, int> opensPerLine_;
    // Read thread: connect frames per address, and the diagnostics of the excess.
    std::map<unsigned, TokenBucket> connectRates_;
    RateGate connectRateGate_;

    // The read thread and what others may ask of its socket.
    std::thread readThread_;
    std::atomic<int> readShutdown_{0};
    std::mutex socketMutex_;
    QEL_Socket* readSocket_ = nullptr;
    std::atomic<int> boundPort_{-1};
    std::atomic<int> pipeLine_{-1};
    bool shutDown_ = false;
};
