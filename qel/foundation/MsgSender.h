// Where a message buffer hands its finished frames: the server's served client (towards its
// connect-back connection) or the client's global state (towards its transport).
#pragma once

class MsgSender {
public:
    // Hands one finished frame (header and body) to the transport.
    virtual int send(const unsigned char* frame, int length) = 0;
    // As send, addressed to a target value.
    virtual int sendTo(const unsigned char* frame, int length, int target) = 0;
    // Non-zero while the sender is leaving (a served client that logs out).
    virtual int isLeaving() = 0;

protected:
    // Senders are never deleted through this interface.
    ~MsgSender() = default;
};
