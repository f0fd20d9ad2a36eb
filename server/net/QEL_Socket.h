// The receiving side: one listening socket and its accepted connections ("lines"), served by
// the read thread. Every packet a client sends (a 4-byte big-endian length, then a frame or a
// short control text) is handed with its line id, the peer's address and its bytes to the
// message sink. Lines are non-blocking with a reassembly buffer each: a client that sends half
// a packet and stalls delays nobody. A refused length closes its line, since the rest of the
// stream can no longer be framed.
//
// Readiness comes from an epoll set, so a turn costs in proportion to the lines that are ready.
// Reading is fair: in one turn a line gives at most a bounded number of bytes and packets, and
// what it holds beyond that waits for the next turn while the other lines are served. Lines are capped in all
// and per address; a line that does not send its connect frame within a few seconds is closed; when the
// process runs out of descriptors the listener pauses instead of spinning.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Socket.h"
#include "qel/foundation/MsgBuffer.h"
#include "server/net/RateLimit.h"

// Where the read thread hands every packet, and tells of every line it has closed (by its peer,
// for its errors, idle or on request). The socket server sets the callbacks.
class MessageSink {
public:
    using Callback = std::function<void(int lineId, unsigned clientId, const char* peerText,
                                        const unsigned char* bytes, int length)>;
    using ClosedCallback = std::function<void(int lineId, unsigned clientId)>;
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setClosedCallback(ClosedCallback callback) { closed_ = std::move(callback); }
    void deliver(int lineId, unsigned clientId, const char* peerText, const unsigned char* bytes,
                 int length) {
        if (callback_) callback_(lineId, clientId, peerText, bytes, length);
    }
    void lineClosed(int lineId, unsigned clientId) {
        if (closed_) closed_(lineId, clientId);
    }

private:
    Callback callback_;
    ClosedCallback closed_;
};

// The length framing of one line: bytes in, whole packets out.
class PacketFramer {
public:
    static constexpr int MAX_PACKET = MSG_FRAME_LIMIT;
    static constexpr int ERROR_LIMIT = 30;

    enum class Outcome {
        Drained,  // no whole packet left
        Budget,   // maxPackets were handed on; more whole packets wait
        Close,    // a refused length or "AliveDead": the line is to be closed
    };
    using Deliver = std::function<void(const unsigned char* packet, int length)>;

    void append(const unsigned char* bytes, size_t n);
    // Hands on up to maxPackets whole packets (the control texts are answered here and not
    // handed on). A packet whose length is refused prints "Got Bad Messages from Size \n".
    Outcome take(int maxPackets, const Deliver& deliver);
    size_t buffered() const { return buffer_.size() - head_; }
    // Read errors since the last good packet (the read side counts them).
    int errorCount = 0;
    // A packet of frame size with the connect flag went through.
    bool sawConnect = false;

private:
    std::vector<unsigned char> buffer_;
    size_t head_ = 0;
};

class QEL_Socket {
public:
    static constexpr int MAX_PACKET = PacketFramer::MAX_PACKET;
    static constexpr int ERROR_LIMIT = PacketFramer::ERROR_LIMIT;

    struct Limits {
        int maxLines = 4096;
        int maxLinesPerAddress = 0;  // 0: no cap per address
        int idleLineMs = 0;          // 0: lines without a connect frame are kept
        int bytesPerTurn = 8192;
        int packetsPerTurn = 32;
        int acceptPauseMs = 100;
    };

    QEL_Socket();
    virtual ~QEL_Socket();
    QEL_Socket(const QEL_Socket&) = delete;
    QEL_Socket& operator=(const QEL_Socket&) = delete;

    // Binds and listens; false with the error text.
    bool open(const std::string& address, int port, std::string& error);
    // In place of open: a copy of an already connected descriptor (a socket pair's end) is the
    // only line, from the loopback address; nothing listens. The line's id, or -1 with the error.
    int openPipe(int fd, std::string& error);
    int boundPort() const { return listener_.boundPort(); }
    void setSink(MessageSink* sink) { sink_ = sink; }
    // Lines beyond this many are refused at once, with a diagnostic.
    // Both are safe while the read thread runs.
    void setMaxLines(int n);
    void setLimits(const Limits& limits);

    // One turn: closes the queued lines and the idle ones, waits up to timeoutMs (-1: until
    // something happens) for the listener, the lines or a wake-up, then accepts what waits and
    // reads every ready line within its share. Returns false when the wait itself failed.
    bool runOnce(int timeoutMs);
    // Ends a wait of runOnce from another thread.
    void wake() { wake_.signal(); }

    // Queues the line for closing at the start of the next turn; safe from any thread.
    int closeLine(int lineId);
    bool hasLine(int lineId);
    int lineCount();

private:
    struct Line {
        net::TcpSocket socket;
        std::string peerText;
        unsigned clientId = 0;
        uint32_t acceptedAt = 0;
        PacketFramer framer;
    };

    void acceptWaiting(uint32_t now);
    void refuseWhenOut(int err, uint32_t now);
    void setAccepting(bool on);
    // Reads one share of the line; true when whole packets are left over for the next turn.
    bool readLine(int lineId, Line& line);
    // Hands on the line's whole packets within its share; true when some are left over.
    bool takePackets(int lineId, Line& line);
    void closeQueued();
    void closeIdleLines(uint32_t now);
    void eraseLine(std::map<int, std::unique_ptr<Line>>::iterator it);
    // Tells the sink of the lines erased since the last call; lines mutex not held.
    void reportClosed();

    MessageSink* sink_ = nullptr;
    int lastLineId_ = 0;
    Limits limits_;
    Limits turn_;  // read thread: the limits of the current turn
    net::Listener listener_;
    net::WakeFd wake_;
    net::Poller poller_;
    std::vector<net::Poller::Event> events_;
    // Guards the map's shape, closing_ and limits_; only the read thread changes lines.
    std::mutex linesMutex_;
    std::map<int, std::unique_ptr<Line>> lines_;
    std::set<int> closing_;
    // Read thread only.
    std::unordered_map<unsigned, int> linesPerAddress_;
    std::deque<std::pair<uint32_t, int>> acceptOrder_;  // (accepted at, line) for the idle rule
    std::vector<int> leftOver_;                         // lines with whole packets left over
    std::vector<std::pair<int, unsigned>> closed_;      // (line, client) erased, not yet reported
    int spareFd_ = -1;  // given up to take and close a connection when descriptors run out
    bool accepting_ = true;
    uint32_t acceptResumeAt_ = 0;
    RateGate acceptErrorGate_, tooManyGate_, perAddressGate_, idleGate_;
    std::vector<unsigned char> readBuffer_;
};
