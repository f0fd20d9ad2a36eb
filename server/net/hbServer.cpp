/*
 * Each timer callback first judges the previous beat, then sends the next one and queues itself
 * again, so a single request carries the whole chain. sendBeat clears repliedAt_, recordReply
 * fills it, and the following callback reads it to count or reset missedBeats_.
 */
#include "server/net/hbServer.h"

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/net/ServedClient.h"

namespace {
DiagGate deadLines;
}  // namespace

int heartbeatSeconds = 1;

hbServer::hbServer() = default;

void hbServer::start(MsgBuffer* buffer, int clientId, ServedClient* client) {
    msgBuffer_ = buffer;
    clientId_ = clientId;
    client_ = client;
    answered_ = 1;
    QEL_Time when;
    when.setSeconds(heartbeatSeconds);
    request_.schedule(when, this, 0);
}

void hbServer::callback(int code) {
    if (code != 0 || !client_) return;
    if (repliedAt_ == 0) {
        ++missedBeats_;
    } else {
        missedBeats_ = 0;
    }
    // The limit itself is still tolerated: the 61st miss in a row marks the client dead. The
    // return below then skips the rescheduling, which ends the chain.
    if (missedBeats_ > MISSED_LIMIT) {
        deadLines.out("Client[%d] is reachable but Dead\n", client_->getId());
        client_->dead = 1;
    }
    if (client_->dead) return;
    sendBeat(MsgType::HEARTBEAT);
    QEL_Time when;
    when.setSeconds(heartbeatSeconds);
    request_.schedule(when, this, 0);
    answered_ = 0;
}

void hbServer::sendBeat(int type) {
    pingMillis_ = 0;
    // Cleared before the buffer check, so a beat without a buffer also counts as missed.
    repliedAt_ = 0;
    sentAt_ = static_cast<int>(tickCount());
    if (!msgBuffer_) return;
    msgBuffer_->putByte(type);
    msgBuffer_->send();
}

void hbServer::setAnswered(int a) {
    answered_ = a;
    if (a == 1) everAnswered_ = 1;
}

void hbServer::recordReply() {
    // 0 means "no reply yet"; a reply at tick 0 still counts as one.
    int now = static_cast<int>(tickCount());
    repliedAt_ = now != 0 ? now : 1;
}

int hbServer::pingTime() {
    pingMillis_ = repliedAt_ - sentAt_;
    return pingMillis_;
}
