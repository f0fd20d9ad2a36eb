/*
 * Turns the raw bytes of client frames into readable lines. clientFramesText decodes each frame
 * and passes its payload to clientMessagesText, which walks it with one cursor: the type byte
 * picks a layout, and the layout's fields are read from where the cursor stands. A frame that
 * fails to decode yields an error line, and the frames after it are still read.
 */
#include "tests/support/SentMessages.h"

#include "qel/foundation/ClientMsgFields.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"
#include "tests/support/FrameDecoder.h"

std::vector<std::string> clientMessagesText(const unsigned char* payload, int length) {
    std::vector<std::string> out;
    MsgReadCursor c(payload, length);
    while (c.remaining() > 0) {
        const int type = *c.at++;
        const ClientMsgLayout* layout = clientMsgLayout(type);
        std::string line = layout ? layout->name : "TYPE_" + std::to_string(type);
        ClientFieldText text(line);
        // Messages carry no length of their own here, so after an unknown type or a short field
        // the start of the next message cannot be found.
        if (!layout || !readClientFields(c, layout->fields, text)) {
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
