/*
 * Wraps each call in a closure and hands it to the poster. List calls go through toPage, notices
 * straight to the operator interface, so they need no page.
 */
#include "OrrinServer/ConsoleGuiBridge.h"

#include "platform/ui/OperatorUi.h"

namespace {
// A null text becomes an empty one, as std::string cannot be built from null.
std::string copyOf(const char* s) {
    return s ? std::string(s) : std::string();
}
}  // namespace

template <class Call>
void ConsoleGuiBridge::toPage(Call call) {
    poster_.post([this, call = std::move(call)] {
        // Tested when the closure runs, so a page changed after posting decides.
        if (page_) call(*page_);
    });
}

void ConsoleGuiBridge::removeClient(int clientId) {
    toPage([clientId](ServerPageCalls& page) { page.removeClientRows(clientId); });
}

void ConsoleGuiBridge::setPing(int clientId, int ms) {
    toPage([clientId, ms](ServerPageCalls& page) { page.setPing(clientId, ms); });
}

void ConsoleGuiBridge::addClientRows(int clientId, const char* name, const char* address) {
    toPage([clientId, name = copyOf(name), address = copyOf(address)](ServerPageCalls& page) {
        page.addClientRows(clientId, name, address);
    });
}

void ConsoleGuiBridge::sendPlayerCount() {
    toPage([](ServerPageCalls& page) { page.sendPlayerCount(); });
}

void ConsoleGuiBridge::showNotice(const char* text, const char* caption) {
    poster_.post([text = copyOf(text), caption = copyOf(caption)] {
        operatorUi().messageBox(text, caption, BoxButtons::Ok);
    });
}
