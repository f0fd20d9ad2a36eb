// The receive dispatcher: walks one received payload message by message on the world thread.
#include <atomic>

#include "platform/log/DiagGate.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/InboundQueue.h"
#include "server/net/MessageTrace.h"
#include "server/net/NetSettings.h"
#include "server/net/ServedClient.h"

namespace {
// Unknown type bytes tolerated in one payload before the rest of it is dropped.
constexpr int UNKNOWN_LIMIT = 20;
DiagGate unknownLines;
DiagGate badUnknownLines;
std::atomic<MessageTraceHook> traceHook{nullptr};
}  // namespace

void setMessageTrace(MessageTraceHook hook) {
    traceHook.store(hook);
}

MessageTraceHook messageTrace() {
    return traceHook.load();
}

int ServedClient::processMessages(const unsigned char* bytes, int length, bool resumed) {
    idleCount = 0;
    if (!resumed) ++payloadSerial_;
    if (!bytes || admission != Admission::ADMITTED) return length;
    int p = 0;
    int unknown = 0;
    while (p < length) {
        // What follows a log-in under check waits for its answer, in order.
        if (handler.accountCheckPending() && InboundQueue::get().draining()) return p;
        if (!spendPassBudget()) return p;
        int n = handler.dispatch(bytes + p, length - p);
        if (n > 0) {
            if (MessageTraceHook trace = traceHook.load()) trace(getId(), bytes + p, n);
            p += n;
        } else if (n == MsgCursor::MALFORMED) {
            p = length;
        } else if (unknown < UNKNOWN_LIMIT) {
            // The cursor stays put: the same byte is looked at again until the limit is hit.
            unknownLines.out("Got Unknown Message cnt = %d...\n", unknown);
            ++unknown;
        } else {
            badUnknownLines.out("Got Bad Unkown Message cnt = %d...\n", unknown);
            p = length;
        }
    }
    return length;
}

bool ServedClient::spendPassBudget() {
    const InboundQueue& inbound = InboundQueue::get();
    if (!inbound.draining()) return true;
    const NetSettings& s = netSettings();
    const int sent = sentBytes();
    if (budgetPass_ != inbound.passSerial()) {
        budgetPass_ = inbound.passSerial();
        budgetMessages_ = 0;
        budgetSentAtStart_ = sent;
    }
    if (budgetMessages_ >= s.passMessagesPerClient || sent - budgetSentAtStart_ >= s.passBytesPerClient)
        return false;
    ++budgetMessages_;
    return true;
}
