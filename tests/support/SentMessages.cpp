#include "tests/support/SentMessages.h"

#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"
#include "tests/support/FrameDecoder.h"

namespace {

bool decodeFields(std::string& out, MsgReadCursor& c, const char* fields) {
    for (const char* f = fields; *f; ++f) {
        int v = 0;
        switch (*f) {
            case 'i':
                if (!readInt(c, v)) return false;
                out += ' ' + std::to_string(v);
                break;
            case 'b':
                if (!readByte(c, v)) return false;
                out += ' ' + std::to_string(v);
                break;
            case 's': {
                QEL_String s;
                if (!readString(c, s)) return false;
                out += " \"" + std::string(s.getText() ? s.getText() : "") + "\"";
                break;
            }
            case 'I': {
                int values[MSG_MAX_ARRAY_COUNT];
                int count = 0;
                if (!readIntArray(c, count, values, MSG_MAX_ARRAY_COUNT)) return false;
                out += " [";
                for (int k = 0; k < count; ++k) out += (k ? " " : "") + std::to_string(values[k]);
                out += ']';
                break;
            }
            case 'P': {
                QEL_Path path;
                if (!readPath(c, path)) return false;
                out += " path(" + std::to_string(path.getCount()) + ")";
                break;
            }
            case 'G':
                if (!readInt(c, v)) return false;
                out += ' ' + std::to_string(v);
                if (!decodeFields(out, c, gameCommandFields(v))) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> clientMessagesText(const unsigned char* payload, int length) {
    std::vector<std::string> out;
    MsgReadCursor c(payload, length);
    while (c.remaining() > 0) {
        const int type = *c.at++;
        const ClientMsgLayout* layout = clientMsgLayout(type);
        std::string line = layout ? layout->name : "TYPE_" + std::to_string(type);
        if (!layout || !decodeFields(line, c, layout->fields)) {
            out.push_back(line + " <malformed>");
            break;
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> clientFramesText(const std::vector<std::vector<unsigned char>>& frames) {
    std::vector<std::string> out;
    for (const auto& frame : frames) {
        DecodedFrame f = decodeFrame(frame);
        if (!f.ok) {
            out.push_back("<bad frame: " + f.error + ">");
            continue;
        }
        std::vector<std::string> lines =
            clientMessagesText(f.payload.data(), static_cast<int>(f.payload.size()));
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}
