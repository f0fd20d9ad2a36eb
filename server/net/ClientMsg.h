// One received message batch on its way from the read thread to the world thread: scheduled due
// at once, it finds its client again by id when it fires (the client may be gone by then), runs
// the client's dispatcher on its own copy of the bytes and deletes itself.
#pragma once

#include <vector>

#include "qel/foundation/TimeReq.h"

class ClientMsg : public QEL_Callback {
public:
    ClientMsg(int clientId, const unsigned char* bytes, int length);
    ~ClientMsg() override;
    ClientMsg(const ClientMsg&) = delete;
    ClientMsg& operator=(const ClientMsg&) = delete;

    // Schedules the message due now; ownership passes to the queue, the caller must not touch
    // the message afterwards.
    void post();
    // Fires on the world thread: dispatches (when the client still exists) and deletes this.
    void callback(int code) override;

    int getClientId() const { return clientId_; }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

    // Messages built for a client and not yet fired or deleted. The socket server refuses new
    // ones above its cap so that one client cannot fill the world's queue.
    static int queuedFor(int clientId);
    static void resetQueuedCountsForTests();
    // Deletes every message not yet fired; for the end of the server, once no thread posts or
    // runs the queue any more. Returns how many there were.
    static int discardPending();

private:
    QEL_TimeReq request_;
    int clientId_;
    std::vector<unsigned char> bytes_;
};
