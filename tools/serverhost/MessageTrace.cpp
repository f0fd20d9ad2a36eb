/*
 * Turns received client messages into readable lines of a trace file. openMessageTrace installs
 * traceToFile as the hook for received messages and closeMessageTrace removes it; in between,
 * traceToFile has traceLine build the text and writes it to the one shared traceFile, which
 * fileLock guards. traceLine finds the layout by the message's first byte and has readClientFields
 * feed the fields to a TraceFields, which appends them to the same string.
 */
#include "tools/serverhost/MessageTrace.h"

#include <cstdio>
#include <mutex>

#include "qel/foundation/ClientMsgFields.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"
#include "server/net/MessageTrace.h"

namespace {

constexpr size_t STRING_CUT = 64;

std::mutex fileLock;
FILE* traceFile = nullptr;

// The string field (counted from 0) that holds a password, -1 for none.
int passwordField(int type, int gameCommand) {
    // For a game command the answer depends on its sub-command, so TraceFields must have seen that
    // number before the strings that follow it.
    switch (type) {
        case ClientMsgType::LIST_CHARACTERS:
        case ClientMsgType::CREATE_CHARACTER:
            return 1;
        case ClientMsgType::GAME_COMMAND:
            return gameCommand == ClientMsgType::GAME_COMMAND_ENTER_WORLD ? 1 : -1;
        default:
            return -1;
    }
}

void quoted(std::string& out, const QEL_String& s) {
    const std::string text = s.getText() ? s.getText() : "";
    out += '"';
    for (size_t i = 0; i < text.size() && i < STRING_CUT; ++i) {
        // Bytes from 0x80 up would be negative in a signed char and come out as long hex numbers.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (text.size() > STRING_CUT) out += "...";
}

// The fields of a layout after spaces; the password field of the log-in messages as ***.
class TraceFields : public ClientFieldText {
public:
    TraceFields(std::string& out, int type) : ClientFieldText(out), type_(type) {}
    void onGameCommand(int sub) override {
        gameCommand_ = sub;
        onInt(sub);
    }
    void onString(const QEL_String& s) override {
        out_ += ' ';
        // The count goes up for masked and plain strings alike; it starts at 0, so -1 matches no
        // string.
        if (strings_++ == passwordField(type_, gameCommand_))
            out_ += "***";
        else
            quoted(out_, s);
    }

private:
    int type_;
    int strings_ = 0, gameCommand_ = -1;
};

void traceToFile(int clientId, const unsigned char* message, int length) {
    // Built before the lock is taken, so decoding holds up no other thread.
    const std::string line = traceLine(clientId, message, length);
    std::lock_guard<std::mutex> lock(fileLock);
    if (!traceFile) return;
    std::fprintf(traceFile, "%s\n", line.c_str());
    std::fflush(traceFile);
}

}  // namespace

std::string traceLine(int clientId, const unsigned char* message, int length) {
    std::string out = "client " + std::to_string(clientId);
    if (!message || length <= 0) return out + " <empty>";
    const int type = message[0];
    const ClientMsgLayout* layout = clientMsgLayout(type);
    if (!layout) return out + " TYPE_" + std::to_string(type);
    out += ' ';
    out += layout->name;
    MsgReadCursor c(message + 1, length - 1);
    TraceFields fields(out, type);
    // Strings decoded before the failure stay in the line.
    if (!readClientFields(c, layout->fields, fields)) out += " <malformed>";
    return out;
}

bool openMessageTrace(const char* path) {
    // Opened before the old trace is closed: when this fails, a running trace goes on.
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    {
        std::lock_guard<std::mutex> lock(fileLock);
        if (traceFile) std::fclose(traceFile);
        traceFile = f;
    }
    setMessageTrace(traceToFile);
    return true;
}

void closeMessageTrace() {
    // The hook goes first; a call already under way then finds traceFile null under the lock and
    // writes nothing.
    setMessageTrace(nullptr);
    std::lock_guard<std::mutex> lock(fileLock);
    if (traceFile) std::fclose(traceFile);
    traceFile = nullptr;
}
