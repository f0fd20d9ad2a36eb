// The players-online list and chat between players of every region.
#include <optional>

#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/Region.h"
#include "server/world/SharedFrames.h"

namespace {

DiagGate chatLines;

// Chat gives up in a region with more heroes than this.
constexpr int CHAT_REGION_LIMIT = 501;

void putPlayerEntry(MsgBuffer& b, int clientId, int leaving, const QEL_String& name) {
    b.putByte(MsgType::PLAYER_LIST_ENTRY);
    b.pushInt(clientId);
    b.pushInt(leaving);
    b.pushString(name);
}

template <class Visit>
void forEveryHero(Visit visit) {
    for (PtrListItem* n = Region::all().first(); n; n = n->next()) {
        auto* region = static_cast<Region*>(n->getPointer());
        int count = 0;
        PtrListItem* c;
        for (Hero* h = region->firstHero(c); h; h = region->nextHero(c)) {
            if (!visit(h, ++count)) return;
        }
    }
}

}  // namespace

void Hero::broadcastPlayerList(int leaving) {
    ServedClient* own = getClient();
    if (!own) return;
    // This player's entry is the same for everybody else: built once.
    std::optional<SharedMessage> entry;
    forEveryHero([&](Hero* other, int) {
        ServedClient* theirs = other->getClient();
        if (other == this || !theirs || theirs == own) return true;
        if (!entry) {
            entry.emplace([&](MsgBuffer& b) { putPlayerEntry(b, own->getId(), leaving, name_); });
        }
        entry->sendTo(*theirs->msgBuffer());
        if (leaving == 0) {
            putPlayerEntry(*own->msgBuffer(), theirs->getId(), 0, other->getName());
            own->msgBuffer()->send();
        }
        return true;
    });
}

void Hero::sendChat(int target, const QEL_String& text) {
    // The recipients first (a crowded region ends the walk, as far as it got), then the line,
    // the same for every recipient: built and framed once.
    std::vector<ServedClient*> recipients;
    forEveryHero([&](Hero* other, int count) {
        if (count > CHAT_REGION_LIMIT) {
            chatLines.out("Error Chat Send Message \n");
            return false;
        }
        ServedClient* client = other->getClient();
        if (client && (target == -1 || client->getId() == target)) recipients.push_back(client);
        return true;
    });
    if (recipients.empty()) return;
    SharedMessage([&](MsgBuffer& b) {
        b.putByte(MsgType::CHAT_MESSAGE);
        b.pushInt(target);
        b.pushString(name_);
        b.pushString(text);
    }).sendToEach(recipients);
}
