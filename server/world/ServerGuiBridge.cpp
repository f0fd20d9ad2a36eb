/*
 * Turns console calls into diagnostic lines and passes notices on to the live server's bridge.
 * notifyOperator prints the text itself and then calls showNotice, so with a LoggingGuiBridge in
 * place the notice appears twice, the second time with its caption.
 */
#include "server/world/ServerGuiBridge.h"

#include <cstring>

#include "platform/log/Diag.h"
#include "server/world/GameServer.h"

namespace {
// Null must become an empty text first, since neither %s nor the strlen in lineEnd may be given a
// null pointer.
const char* orEmpty(const char* s) {
    return s ? s : "";
}

// Notices are often written with their own line end; the diagnostic gets exactly one.
const char* lineEnd(const char* text) {
    size_t n = strlen(text);
    return n > 0 && text[n - 1] == '\n' ? "" : "\n";
}
}  // namespace

void LoggingGuiBridge::removeClient(int clientId) {
    diagOut("Console: remove rows of client %d\n", clientId);
}

void LoggingGuiBridge::setPing(int clientId, int ms) {
    diagOut("Console: ping of client %d is %d\n", clientId, ms);
}

void LoggingGuiBridge::addClientRows(int clientId, const char* name, const char* address) {
    diagOut("Console: add rows of client %d (%s, %s)\n", clientId, orEmpty(name), orEmpty(address));
}

void LoggingGuiBridge::sendPlayerCount() {
    diagOut("Console: send player count\n");
}

void LoggingGuiBridge::showNotice(const char* text, const char* caption) {
    text = orEmpty(text);
    diagOut("Console notice [%s]: %s%s", orEmpty(caption), text, lineEnd(text));
}

void notifyOperator(const char* text, const char* caption) {
    text = orEmpty(text);
    caption = orEmpty(caption);
    diagOut("%s%s", text, lineEnd(text));
    GameServer* server = GameServer::instance();
    if (server && server->gui) server->gui->showNotice(text, caption);
}
