// The client's transport to a game server: TCP towards a remote server, or the single-player
// server in a child process. Frames go out whole (header and body); received packets wait in the
// transport until the game loop takes them.
#pragma once

#include <chrono>
#include <cstdint>

// Real milliseconds for the transports' time-outs (the tick count may be a test's fake clock).
inline int64_t transportMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class QEL_ClientComm {
public:
    virtual ~QEL_ClientComm() = default;
    // A frame with the transport's length prefix; a non-zero target sends nothing.
    virtual int send(const unsigned char* frame, int length, int target) = 0;
    // A frame handed over as it is (single player).
    virtual int sendDirect(const unsigned char* frame, int length) { return send(frame, length, 0); }
    // Copies the oldest received packet (at most max bytes; the rest of it is gone) and returns
    // the bytes copied; 0 when none waits.
    virtual int receive(unsigned char* buffer, int max) = 0;
    // Queues a packet that arrived (the read thread's side); the base keeps nothing.
    virtual void pushReceived(const unsigned char*, int) {}
    // True once the far end is gone for good (a single-player server that died).
    virtual bool isLost() const { return false; }
    virtual void shutdown() = 0;
};
