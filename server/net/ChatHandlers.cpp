// Chat between players, with the server's chat log for the game master, and the region notice.
// What one sender has passed on to others is bounded (NetSettings' chat rates): the excess is
// dropped with a line.
#include "platform/clock/Clock.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"

namespace {

// Both values are tested in onChat before the target is looked up as a client id.
constexpr int CHAT_EVERYBODY = -1;
constexpr int CHAT_GAME_MASTER = -2;

DiagGate chatLines;
DiagGate droppedChatLines;

}  // namespace

bool ClientMsgHandler::chatAllowed(const char* what, int bytes) {
    // Chat and region notices draw on this one allowance. Callers must have a client_, since a
    // refusal logs its id; both get there only with a hero, which they have from client_.
    if (chatRate_.allow(tickCount(), bytes)) return true;
    droppedChatLines.out("%s - client %d sends too fast; dropped\n", what, client_->getId());
    return false;
}

int ClientMsgHandler::onChat(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int target = 0;
    QEL_String text;
    c.readInt(target);
    // The two reads above go unchecked because a failed read spends the cursor, so this one then
    // fails too.
    if (!c.readString(text)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    GameServer* server = GameServer::instance();
    // The charge is one byte more than the text, so "hi" costs 3 and an empty text still costs 1.
    // A refused chat returns its full length, and the messages behind it still run.
    if (!hero || !server || !chatAllowed("CHAT", text.length() + 1)) return c.result();
    QEL_String line = hero->getName();
    line += "->";
    line += text;
    // Logged before the target is examined, so a line to an unknown client is kept too, as in
    // "Ann->hi".
    appendChatLine(*server, line);
    if (target == CHAT_EVERYBODY) {
        hero->sendChat(CHAT_EVERYBODY, text);
        return c.result();
    }
    if (target == CHAT_GAME_MASTER) return c.result();
    ServedClient* to = server->findClient(target);
    if (!to) {
        chatLines.out("Could Not findCL for %d\n", target);
        return c.result();
    }
    chatLines.out("Got Message from %d to %d\n", client_->getId(), target);
    // This is the receiver's buffer; the id and name written into it are the sender's.
    MsgBuffer* b = to->msgBuffer();
    b->putByte(MsgType::CHAT_MESSAGE);
    b->pushInt(client_->getId());
    b->pushString(hero->getName());
    b->pushString(text);
    b->send();
    return c.result();
}

int ClientMsgHandler::onSendRegionNotice(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String unused;
    if (!c.readString(unused)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (hero && chatAllowed("SEND_REGION_NOTICE", hero->getName().length() + 1)) hero->sendRegionNotice();
    return c.result();
}
