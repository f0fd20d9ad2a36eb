/*
 * Decodes a message by walking a format string, one letter per field, and hands the values read to
 * a visitor. ClientFieldText is such a visitor and appends each value to a line of text.
 */
#include "qel/foundation/ClientMsgFields.h"

#include <memory>

#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"

// Stops with false at the first failed read or unknown letter. The visitor has by then received
// the earlier fields, so its results count as complete only on true.
bool readClientFields(MsgReadCursor& c, const char* fields, ClientFieldVisitor& v) {
    for (const char* f = fields; *f; ++f) {
        int value = 0;
        switch (*f) {
            case 'i':
                if (!readInt(c, value)) return false;
                v.onInt(value);
                break;
            case 'b':
                if (!readByte(c, value)) return false;
                v.onByte(value);
                break;
            case 's': {
                QEL_String s;
                if (!readString(c, s)) return false;
                v.onString(s);
                break;
            }
            case 'I': {
                auto values = std::make_unique<int[]>(MSG_MAX_ARRAY_COUNT);
                int count = 0;
                if (!readIntArray(c, count, values.get(), MSG_MAX_ARRAY_COUNT)) return false;
                // The buffer is freed after this case, so a visitor that keeps the values must
                // copy them.
                v.onIntArray(values.get(), count);
                break;
            }
            case 'P': {
                QEL_Path path;
                if (!readPath(c, path)) return false;
                v.onPath(path);
                break;
            }
            case 'G':
                if (!readInt(c, value)) return false;
                v.onGameCommand(value);
                // The command number selects a further field list, read from the same cursor; the
                // outer list then continues behind it.
                if (!readClientFields(c, gameCommandFields(value), v)) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

void ClientFieldText::onInt(int value) {
    out_ += ' ' + std::to_string(value);
}

void ClientFieldText::onString(const QEL_String& s) {
    out_ += " \"" + std::string(s.getText() ? s.getText() : "") + "\"";
}

// Values 1, 2, 3 give " [1 2 3]" and an empty array " []".
void ClientFieldText::onIntArray(const int* values, int count) {
    out_ += " [";
    for (int k = 0; k < count; ++k) out_ += (k ? " " : "") + std::to_string(values[k]);
    out_ += ']';
}

void ClientFieldText::onPath(const QEL_Path& path) {
    out_ += " path(" + std::to_string(path.getCount()) + ")";
}
