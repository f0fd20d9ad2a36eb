// LIST_CHARACTERS and CREATE_CHARACTER: the characters of an account, before a hero exists.
// Both prove the account through the account store first; a session that has logged in keeps
// its account, so neither message can reach another account's characters.
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/CharacterStore.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"

namespace {
std::string addressOf(ServedClient* client) {
    return client ? client->peerAddress : std::string();
}
}  // namespace

int ClientMsgHandler::onListCharacters(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String name, password;
    c.readString(name);
    if (!c.readString(password)) return c.result();
    const AccountResult r =
        accountStore().login(account, addressOf(client_), name.getText(), password.getText(), false);
    if (r != AccountResult::LOGGED_IN || !msgBuffer_) return c.result();
    for (int slot = 0; slot < AccountStore::SLOTS; ++slot) {
        CharacterSummary summary;
        if (!readCharacterSummary(account, slot, summary)) continue;
        msgBuffer_->putByte(MsgType::CHARACTER_SLOT);
        msgBuffer_->pushInt(slot);
        msgBuffer_->pushInt(summary.level);
        msgBuffer_->pushInt(summary.heroClass);
        msgBuffer_->pushString(summary.name);
        msgBuffer_->pushInt(summary.creationChoice);
        msgBuffer_->send();
    }
    return c.result();
}

int ClientMsgHandler::onCreateCharacter(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String name, password;
    NewCharacter request;
    c.readString(name);
    c.readString(password);
    c.readInt(request.slot);
    c.readString(request.name);
    c.readInt(request.gender);
    c.readInt(request.heroClass);
    c.readInt(request.creationChoice);
    if (!c.readInt(request.magicSkill)) return c.result();
    // Nothing is sent back: the client lists the account again when it returns to its slots.
    if (!AccountStore::validSlot(request.slot)) return c.result();
    const AccountResult r =
        accountStore().login(account, addressOf(client_), name.getText(), password.getText(), true);
    if (r != AccountResult::LOGGED_IN && r != AccountResult::CREATED) return c.result();
    createCharacter(account, request);
    return c.result();
}
