// The receiving side: one listening socket and its accepted connections ("lines"), served by
// the read thread. Every packet a client sends (a 4-byte big-endian length, then a frame or a
// short control text) is handed with its line id, the peer's address and its bytes to the
// message sink. Lines are non-blocking with a reassembly buffer each: a client that sends half
// a packet and stalls delays nobody. A refused length closes its line, since the rest of the
// stream can no longer be framed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/net/Socket.h"
#include "qel/foundation/MsgBuffer.h"

// Where the read thread hands every packet. The socket server sets the callback.
class MessageSink {
public:
    using Callback = std::function<void(int lineId, unsigned clientId, const char* peerText,
                                        const unsigned char* bytes, int length)>;
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void deliver(int lineId, unsigned clientId, const char* peerText, const unsigned char* bytes,
                 int length) {
        if (callback_) callback_(lineId, clientId, peerText, bytes, length);
    }

private:
    Callback callback_;
};

class QEL_Socket {
public:
    static constexpr int MAX_PACKET = MSG_FRAME_LIMIT;
    static constexpr int ERROR_LIMIT = 30;

    QEL_Socket() = default;
    virtual ~QEL_Socket();
    QEL_Socket(const QEL_Socket&) = delete;
    QEL_Socket& operator=(const QEL_Socket&) = delete;

    // Binds and listens; false with the error text.
    bool open(const std::string& address, int port, std::string& error);
    int boundPort() const { return listener_.boundPort(); }
    void setSink(MessageSink* sink) { sink_ = sink; }
    // Lines beyond this many are refused at once, with a diagnostic.
    void setMaxLines(int n) { maxLines_ = n; }

    // One turn: closes the queued lines, waits up to timeoutMs (-1: until something happens)
    // for the listener, the lines or a wake-up, then accepts what waits and reads what every
    // ready line holds. Returns false when the wait itself failed.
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
        int errorCount = 0;
        std::vector<unsigned char> pending;  // bytes of a packet still arriving
    };

    void acceptWaiting();
    void readLine(int lineId, Line& line);
    // Frames every whole packet in the line's buffer; false when the line is to be closed.
    bool takePackets(int lineId, Line& line);
    void closeQueued();

    MessageSink* sink_ = nullptr;
    int lastLineId_ = 0;
    int maxLines_ = 4096;
    net::Listener listener_;
    net::WakeFd wake_;
    std::mutex linesMutex_;  // guards the map's shape and closing_; only the read thread changes lines
    std::map<int, std::unique_ptr<Line>> lines_;
    std::set<int> closing_;
    std::vector<unsigned char> readBuffer_ = std::vector<unsigned char>(8192);
};
