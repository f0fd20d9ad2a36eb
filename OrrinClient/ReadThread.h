// The inbound half of the TCP transport. After the client's connect frame the server opens a
// connection of its own back to the client's listening port and sends every packet over it
// (little-endian lengths, InboundFramer). The read thread listens there, takes the server's
// connection (and, only when allowed, connections from other addresses) as lines, reassembles
// each line's packets and hands them to the transport (PacketSink::pushReceived).
//
// The read thread owns the QEL_Socket2 object, its sockets and its counters. It shares only the
// transport's pushReceived, which takes the transport's own lock.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OrrinClient/ClientComm.h"
#include "OrrinClient/InboundFramer.h"
#include "platform/net/Socket.h"

// Who takes the packets the read thread delivers.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    virtual void pushReceived(const unsigned char* data, int length) = 0;
};

// The listening socket and its accepted connections ("lines"), each with its own framer and
// error count. Line ids count up from 1 and are never reused.
class QEL_Socket2 {
public:
    // Listens on the port of that local address (all addresses when it is 0.0.0.0; address
    // reuse on); false with the error text.
    bool listen(int port, std::string& error, const net::Ipv4& local = net::Ipv4{});
    int boundPort() const { return listener_.boundPort(); }
    // Connections from other addresses than the server's are closed unread unless anyPeer.
    void setAllowedPeer(const net::Ipv4& server, bool anyPeer);

    // One pass: closes the queued lines, waits up to timeoutMs (-1: no limit) until the
    // listener, a line or wakeFd is ready, then accepts what waits and reads every ready line.
    // False with the error text when the wait itself failed.
    bool poll(int wakeFd, int timeoutMs, PacketSink& sink, std::string& error);
    // Queues a line for closing at the start of the next pass.
    void closeLine(int lineId);

    bool hasLine(int lineId) const { return lines_.count(lineId) != 0; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    int lastLineId() const { return lastLineId_; }
    int refusedPeers() const { return refused_; }
    int errorCount(int lineId) const;

    // Read errors after which a line is closed.
    static constexpr int MAX_LINE_ERRORS = 30;
    // Bytes read from one line in one pass, so that a busy line does not starve the others.
    static constexpr size_t READ_BUDGET = 64 * 1024;
    // How long the listener rests after a failed accept.
    static constexpr int ACCEPT_PAUSE_MS = 100;

private:
    struct Line {
        net::TcpSocket socket;
        InboundFramer framer;
        int errors = 0;
    };
    void acceptPending();
    void readLine(int lineId, Line& line, PacketSink& sink);
    void closeQueued();

    net::Listener listener_;
    net::Ipv4 server_;
    bool anyPeer_ = false;
    std::map<int, std::unique_ptr<Line>> lines_;
    std::vector<int> toClose_;
    int lastLineId_ = 0;
    int refused_ = 0;
    int64_t acceptResumeMs_ = 0;
    int64_t acceptErrorMs_ = -1000000;
    std::vector<pollfd> fds_;
    std::vector<int> fdLines_;
};

// What the transport and its read thread share: the thread, its stop flag and wake descriptor,
// and the transport the packets go to.
class ReadThreadContext {
public:
    ReadThreadContext();
    ~ReadThreadContext();
    ReadThreadContext(const ReadThreadContext&) = delete;
    ReadThreadContext& operator=(const ReadThreadContext&) = delete;

    // Binds the listening port (before the connect frame goes, so the server's connection back
    // always finds it) on the local address (all addresses when it is 0.0.0.0) and starts the
    // read thread. False, with the diagnostics, when the port cannot be bound: then no thread
    // runs.
    bool start(int listenPort, const net::Ipv4& server, bool anyPeer, const net::Ipv4& local = net::Ipv4{});
    // Sets the stop flag, wakes the thread's wait and waits for the thread to end. Safe twice.
    void stop();
    bool running() const { return thread_.joinable(); }
    // The port actually bound (useful with port 0); -1 before start.
    int boundPort() const { return boundPort_; }

    // From the thread: a packet for the transport; dropped while none is set.
    void deliver(const unsigned char* data, int length);
    void setTransport(PacketSink* transport) { transport_.store(transport); }

private:
    class Deliverer : public PacketSink {
    public:
        explicit Deliverer(ReadThreadContext& c) : c_(c) {}
        void pushReceived(const unsigned char* data, int length) override { c_.deliver(data, length); }

    private:
        ReadThreadContext& c_;
    };
    void run();

    std::atomic<PacketSink*> transport_{nullptr};
    std::atomic<int> stop_{0};
    net::WakeFd wake_;
    std::unique_ptr<QEL_Socket2> socket_;
    std::thread thread_;
    int boundPort_ = -1;
};
