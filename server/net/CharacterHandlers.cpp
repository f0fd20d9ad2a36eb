// LIST_CHARACTERS and CREATE_CHARACTER: the characters of an account, before a hero exists.
// Both prove the account through the account store first; a session that has logged in keeps
// its account, so neither message can reach another account's characters. The first proof of a
// session hashes its password on the password worker; the message's work continues when the
// answer is back on the world thread. GAME_COMMAND 142 proves its account the same way.
#include <memory>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/PasswordWorker.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/InboundQueue.h"
#include "server/net/RateLimit.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"

namespace {

DiagGate busyLines;
// The refusals of GAME_COMMAND 142's log-in.
DiagGate entryLines;
DiagGate createLines;

// One session's log-in on the worker. It names the client by id: the client may be gone when
// the answer comes back, and then the answer is dropped.
class CharacterLoginJob : public PasswordJob {
public:
    CharacterLoginJob(int clientId, uint64_t serial, const LoginFollowUp& next)
        : clientId_(clientId), serial_(serial), next_(next) {}

    void done() override {
        // The session's messages that waited for the answer run at the next pass (or, when the
        // session is gone, are dropped there).
        InboundQueue::get().wakeHeld();
        GameServer* server = GameServer::instance();
        ServedClient* client = server ? server->findClient(clientId_) : nullptr;
        if (client && client->handler.accountChecked(serial_, check, next_)) return;
        // Nobody waits for the answer: no account is made for it, but a wrong password still
        // counts against its address.
        if (!check.create) {
            AccountSession nobody;
            accountStore().finishLogin(nobody, check);
        }
    }

private:
    int clientId_;
    uint64_t serial_;
    LoginFollowUp next_;
};

// Names every check; a client id comes back when its address logs in again.
uint64_t nextCheckSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

}  // namespace

bool ClientMsgHandler::startLogin(const QEL_String& name, const QEL_String& password,
                                  const LoginFollowUp& next, AccountResult& result) {
    const std::string address = client_ ? client_->peerAddress : std::string();
    AccountStore& store = accountStore();
    const uint64_t serial = nextCheckSerial();
    auto job = std::make_unique<CharacterLoginJob>(client_ ? client_->getId() : 0, serial, next);
    if (store.beginLogin(account, address, name.getText(), password.getText(),
                         next.kind == LoginFollowUp::Kind::CREATE, result, job->check))
        return true;
    PasswordWorker& worker = passwordWorker();
    if (!client_ || !worker.running()) {
        // No server around this session (tools, fuzzing): the check runs in place.
        job->check.run();
        result = store.finishLogin(account, job->check);
        return true;
    }
    if (!worker.submit(std::move(job))) {
        busyLines.out("Too many password checks waiting: a log-in from %s was turned away\n",
                      address.c_str());
        result = AccountResult::BUSY;
        return true;
    }
    checkPending_ = true;
    checkSerial_ = serial;
    return false;
}

bool ClientMsgHandler::accountChecked(uint64_t serial, AccountCheck& check, const LoginFollowUp& next) {
    if (!checkPending_ || serial != checkSerial_) return false;
    checkPending_ = false;
    if (client_ && client_->dead != 0) return false;
    const AccountResult result = accountStore().finishLogin(account, check);
    if (next.kind != LoginFollowUp::Kind::ENTER) {
        afterLogin(result, next);
    } else if (result == AccountResult::LOGGED_IN) {
        // The entry runs again on the account now proved, which needs no second hash.
        enterWorld(check.name.c_str(), check.password.c_str(), next.slot);
    } else {
        entryLines.out("GAME_COMMAND 142 - account not proved, client %d\n", client_ ? client_->getId() : 0);
    }
    return true;
}

bool ClientMsgHandler::accountReadyToEnter(const QEL_String& user, const QEL_String& password, int slot) {
    AccountResult result = AccountResult::NO_ACCOUNT;
    if (AccountStore::validSlot(slot)) {
        LoginFollowUp next;
        next.kind = LoginFollowUp::Kind::ENTER;
        next.slot = slot;
        if (!startLogin(user, password, next, result)) return false;
    }
    if (result == AccountResult::LOGGED_IN) return true;
    entryLines.out("GAME_COMMAND 142 - account not proved, client %d\n", client_ ? client_->getId() : 0);
    return false;
}

void ClientMsgHandler::afterLogin(AccountResult result, const LoginFollowUp& next) {
    if (next.kind == LoginFollowUp::Kind::CREATE) {
        // Nothing is sent back: the client lists the account again when it returns to its slots.
        if (result != AccountResult::LOGGED_IN && result != AccountResult::CREATED) return;
        // A character in the world keeps its slot: its next save would undo the new one.
        if (ServedClient::playing(account, next.request.slot)) {
            createLines.out("CREATE_CHARACTER - the character of slot %d is in the world; not replaced\n",
                            next.request.slot);
            return;
        }
        createCharacter(account, next.request);
        return;
    }
    if (result == AccountResult::LOGGED_IN) sendCharacterList();
}

void ClientMsgHandler::sendCharacterList() {
    if (!msgBuffer_) return;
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
}

int ClientMsgHandler::onListCharacters(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String name, password;
    c.readString(name);
    if (!c.readString(password)) return c.result();
    const LoginFollowUp next;
    AccountResult r;
    if (startLogin(name, password, next, r)) afterLogin(r, next);
    return c.result();
}

int ClientMsgHandler::onCreateCharacter(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String name, password;
    LoginFollowUp next;
    next.kind = LoginFollowUp::Kind::CREATE;
    NewCharacter& request = next.request;
    c.readString(name);
    c.readString(password);
    c.readInt(request.slot);
    c.readString(request.name);
    c.readInt(request.gender);
    c.readInt(request.heroClass);
    c.readInt(request.creationChoice);
    if (!c.readInt(request.magicSkill)) return c.result();
    if (!AccountStore::validSlot(request.slot)) return c.result();
    AccountResult r;
    if (startLogin(name, password, next, r)) afterLogin(r, next);
    return c.result();
}
