// One received message batch on its way from the read thread to the world thread: posted to the
// inbound queue, it runs at the start of the world's next pass (as a request due at once would),
// finds its client again by id (the client may be gone by then), runs the client's dispatcher
// on its own copy of the bytes and deletes itself. When the client's budget for the pass runs
// out inside the batch, the rest of the bytes waits for the next pass.
#pragma once

#include <vector>

#include "qel/foundation/TimeReq.h"
#include "server/net/InboundQueue.h"

class ClientMsg : public QEL_Callback, public InboundItem {
public:
    ClientMsg(int clientId, const unsigned char* bytes, int length);
    ~ClientMsg() override;
    ClientMsg(const ClientMsg&) = delete;
    ClientMsg& operator=(const ClientMsg&) = delete;

    // Hands the message to the inbound queue; ownership passes to the queue, the caller must not
    // touch the message afterwards.
    void post();
    // Fires on the world thread: dispatches all of it (when the client still exists) and
    // deletes this.
    void callback(int code) override;
    // The inbound queue's run: as callback, within the client's budget for the pass.
    int inboundClientId() const override { return clientId_; }
    bool runInbound() override;
    bool inboundParked() const override { return parked_; }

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
    int clientId_;
    std::vector<unsigned char> bytes_;
    bool resumed_ = false;  // part of the payload ran in an earlier pass
    bool parked_ = false;   // kept while the client's log-in is checked
};
