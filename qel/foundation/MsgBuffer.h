// The outgoing message buffer and the readers of received payloads.
//
// A frame is a 20-byte header and a payload; a payload is a batch of whole messages, each a type
// byte and its fields. The buffer collects messages, frames the batch (raw below 128 bytes,
// imploded from 128 bytes on when that is smaller) and hands the frame to its MsgSender. A frame
// never exceeds 2048 bytes, so the payload holds at most 2028.
//
// Header layout (all integers little-endian):
//   0-3 mark FC FD FE FF   4 compressed   5-8 packedSize   9-12 rawSize   13-16 crc
//   17 connect   18-19 reserved (0)
#pragma once

#include <cstdint>
#include <memory>

#include "qel/foundation/MsgSender.h"
#include "qel/foundation/PacketCompressor.h"

class QEL_String;
class QEL_Path;

namespace FrameHeader {
constexpr int SIZE = 20;
constexpr int MARK = 0;
constexpr int COMPRESSED = 4;
constexpr int PACKED_SIZE = 5;
constexpr int RAW_SIZE = 9;
constexpr int CRC = 13;
constexpr int CONNECT = 17;
constexpr int RESERVED = 18;
}  // namespace FrameHeader

// Limits of the frame and of the field encodings, shared by the buffer and the readers.
constexpr int MSG_FRAME_LIMIT = 2048;
constexpr int MSG_PAYLOAD_CAPACITY = MSG_FRAME_LIMIT - FrameHeader::SIZE;  // 2028
constexpr int MSG_BATCH_SEND = 1536;
constexpr int MSG_COMPRESS_FROM = 128;
constexpr int MSG_MAX_STRING_SIZE = 10000;  // including the NUL
constexpr int MSG_MAX_ARRAY_COUNT = 1000;
constexpr int MSG_MAX_PATH_POINTS = 999;

class MsgBuffer {
public:
    MsgBuffer();
    MsgBuffer(const MsgBuffer&) = delete;
    MsgBuffer& operator=(const MsgBuffer&) = delete;

    void setSender(MsgSender* sender) { sender_ = sender; }
    MsgSender* getSender() const { return sender_; }

    // Starts a message with the low 8 bits of type.
    void putByte(int type);
    void pushInt(int value);
    void pushIntArray(int count, const int* values);
    void pushString(const QEL_String& s);
    // A zero-terminated text, encoded exactly as a QEL_String holding it.
    void pushString(const char* text);
    void pushStringArray(int count, const QEL_String* strings);
    void pushPath(const QEL_Path& path);
    void pushBytes(const void* bytes, int n);

    int getLength() const { return length_; }
    // The largest text piece that goes into one message when a long text is split.
    static constexpr int textChunkSize() { return 512; }

    // Batching: release sends once the batch has reached MSG_BATCH_SEND bytes.
    void hold() { holding_ = 1; }
    void release();

    void send();
    void sendTo(int target);
    // The header-only frame (bytes 0-3 as the last send left them); clears the connect flag.
    void sendEmptyFrame();

    // A text as TEXT_LINE messages (last, kind, piece) of at most textChunkSize characters.
    void sendLongText(int kind, const QEL_String& text);
    void sendLongText(int kind, const char* text, int length);

    void setConnect(int connect) { connect_ = static_cast<unsigned char>(connect); }
    int getConnect() const { return connect_; }
    int getLastResult() const { return lastResult_; }
    int isHolding() const { return holding_; }
    int isSending() const { return sending_; }
    const unsigned char* payload() const { return payload_; }
    // The frame area: the header of the last frame and the body behind it.
    const unsigned char* frame() const { return frame_; }

    void storeFrameMark();

private:
    // Makes room for a field of n bytes under the flush and discard rules; false when the
    // field is to be dropped.
    bool makeRoom(int n);
    void append(const void* bytes, int n);
    void frameAndSend(bool addressed, int target);
    void writeHeaderTail(int compressed, uint32_t packedSize, uint32_t rawSize, uint32_t crc);

    // The state a send looks at comes first and together, ahead of the large areas: a message
    // that goes to many buffers in a row touches one cache line of each.
    MsgSender* sender_ = nullptr;
    int length_ = 0;
    int holding_ = 0;
    int sending_ = 0;
    int lastResult_ = 0;
    int messageStart_ = 0;
    unsigned char connect_ = 0;
    // Set when the message being built was discarded: its remaining pushes are ignored.
    bool discarding_ = false;
    unsigned char payload_[MSG_FRAME_LIMIT];
    unsigned char frame_[FrameHeader::SIZE + MSG_FRAME_LIMIT];
    PacketCompressor compressor_;
};

// A read cursor over one received payload: the next field starts at `at`, the payload ends at
// `end`. Every reader advances it past a well-formed field; after a malformed one the reader
// prints a diagnostic, returns false and leaves the cursor where the field began.
struct MsgReadCursor {
    const unsigned char* at;
    const unsigned char* end;

    MsgReadCursor(const unsigned char* begin, int length)
        : at(begin), end(begin + (length > 0 ? length : 0)) {}
    int remaining() const { return static_cast<int>(end - at); }
};

bool readByte(MsgReadCursor& cursor, int& value);
bool readInt(MsgReadCursor& cursor, int& value);
// room: how many ints values can take.
bool readIntArray(MsgReadCursor& cursor, int& count, int* values, int room);
bool readString(MsgReadCursor& cursor, QEL_String& out);
bool readStringArray(MsgReadCursor& cursor, int& count, std::unique_ptr<QEL_String[]>& strings);
bool readPath(MsgReadCursor& cursor, QEL_Path& path);
bool readBytes(MsgReadCursor& cursor, void* destination, int n);
