// Reads the fields of a client-to-server message by the letters of its layout
// (CLIENT_MSG_LAYOUTS), handing each to a visitor; a GAME_COMMAND's sub-command is handed on
// before the fields it selects. For readers that show messages (traces, tests).
#pragma once

#include <string>

#include "qel/foundation/MsgBuffer.h"

class QEL_Path;
class QEL_String;

class ClientFieldVisitor {
public:
    virtual ~ClientFieldVisitor() = default;
    virtual void onInt(int value) = 0;
    virtual void onByte(int value) { onInt(value); }
    virtual void onString(const QEL_String& text) = 0;
    virtual void onIntArray(const int* values, int count) = 0;
    virtual void onPath(const QEL_Path& path) = 0;
    // A GAME_COMMAND's sub-command, before its own fields.
    virtual void onGameCommand(int sub) { onInt(sub); }
};

// The fields as text, each after a space: numbers as they are, strings in double quotes as they
// are, arrays in brackets, paths as their point count ("path(3)").
class ClientFieldText : public ClientFieldVisitor {
public:
    explicit ClientFieldText(std::string& out) : out_(out) {}
    void onInt(int value) override;
    void onString(const QEL_String& text) override;
    void onIntArray(const int* values, int count) override;
    void onPath(const QEL_Path& path) override;

protected:
    std::string& out_;
};

// False at the first malformed field (or a letter no field has); the cursor then stands there.
bool readClientFields(MsgReadCursor& cursor, const char* fields, ClientFieldVisitor& visitor);
