// The receive dispatcher: walks one received payload message by message on the world thread.
#include "platform/log/Diag.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"

namespace {
// Unknown type bytes tolerated in one payload before the rest of it is dropped.
constexpr int UNKNOWN_LIMIT = 20;
}  // namespace

void ServedClient::processMessages(const unsigned char* bytes, int length) {
    idleCount = 0;
    if (!bytes) return;
    int p = 0;
    int unknown = 0;
    while (p < length) {
        int n = handler.dispatch(bytes + p, length - p);
        if (n > 0) {
            p += n;
        } else if (n == MsgCursor::MALFORMED) {
            p = length;
        } else if (unknown < UNKNOWN_LIMIT) {
            // The cursor stays put: the same byte is looked at again until the limit is hit.
            diagOut("Got Unknown Message cnt = %d...\n", unknown);
            ++unknown;
        } else {
            diagOut("Got Bad Unkown Message cnt = %d...\n", unknown);
            p = length;
        }
    }
}
