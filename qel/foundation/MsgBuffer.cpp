/*
 * Gathers typed messages into a payload, frames it with a header and passes it to the sender, and
 * decodes received payloads field by field. putByte() opens a message and the push methods add its
 * fields, each reserving space through makeRoom(), which may send the finished messages first or
 * drop the current one. messageStart_ marks where the open message begins, so a message is never
 * split across two frames. The readers check sizes against the bytes that remain and move the
 * caller's cursor only once a field is complete.
 */
#include "qel/foundation/MsgBuffer.h"

#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"

MsgBuffer::MsgBuffer() {
    std::memset(frame_, 0, sizeof frame_);
    std::memset(payload_, 0, sizeof payload_);
}

void MsgBuffer::storeFrameMark() {
    // sendEmptyFrame() does not write the mark itself, so before the first send with data it is
    // zero unless this has been called.
    frame_[0] = 0xFC;
    frame_[1] = 0xFD;
    frame_[2] = 0xFE;
    frame_[3] = 0xFF;
}

bool MsgBuffer::makeRoom(int n) {
    if (discarding_ || n < 0) return false;
    // The capacity is compared by subtraction, so a huge n cannot overflow the sum.
    if (n <= MSG_PAYLOAD_CAPACITY - length_) return true;
    // Example: with length_ 2000, messageStart_ 1900 and n 50, only 28 bytes are free. The first
    // 1900 bytes are sent, the open message's 100 bytes move to the front, and the field then fits
    // at offset 100.
    if (messageStart_ > 0) {
        // Send the completed messages and carry the current one over to the next frame.
        unsigned char current[MSG_FRAME_LIMIT];
        const int start = messageStart_;
        const int carried = length_ - start;
        std::memcpy(current, payload_ + start, static_cast<size_t>(carried));
        // Cutting length_ back to the message start makes send() frame only the completed
        // messages.
        length_ = start;
        send();
        // send() clears only the bytes it framed, so the old place of the carried message is
        // zeroed separately before the copy goes to the front.
        std::memset(payload_ + start, 0, static_cast<size_t>(carried));
        std::memcpy(payload_, current, static_cast<size_t>(carried));
        length_ = carried;
        messageStart_ = 0;
        if (n <= MSG_PAYLOAD_CAPACITY - length_) return true;
    }
    // Reached when the open message is too long even with the payload to itself. The type is
    // reported as 0 if not even the type byte has been stored.
    const int type = length_ > messageStart_ ? payload_[messageStart_] : 0;
    diagErr("MsgBuffer: message type %d discarded: %lld bytes do not fit one frame\n", type,
            static_cast<long long>(length_ - messageStart_) + n);
    std::memset(payload_ + messageStart_, 0, static_cast<size_t>(length_ - messageStart_));
    length_ = messageStart_;
    // Stays set until the next putByte() or send, so the remaining fields of the dropped message
    // are ignored and cannot land in the payload without their beginning.
    discarding_ = true;
    return false;
}

void MsgBuffer::append(const void* bytes, int n) {
    // There is no bounds check here; each caller must have had true from makeRoom() for these
    // bytes.
    std::memcpy(payload_ + length_, bytes, static_cast<size_t>(n));
    length_ += n;
}

void MsgBuffer::putByte(int type) {
    // Both assignments must come before makeRoom(): a leftover discard would refuse the new
    // message, and the new start marks all earlier messages as complete and ready to be flushed.
    discarding_ = false;
    messageStart_ = length_;
    if (!makeRoom(1)) return;
    const unsigned char b = static_cast<unsigned char>(type);
    append(&b, 1);
}

void MsgBuffer::pushInt(int value) {
    if (!makeRoom(4)) return;
    unsigned char b[4];
    storeLE32(static_cast<uint32_t>(value), b);
    append(b, 4);
}

void MsgBuffer::pushIntArray(int count, const int* values) {
    if (count < 0) count = 0;
    // The whole array is reserved at once, so one that is too long is dropped before any of it is
    // written. Behind a lone type byte 505 values fit (1 + 4 + 2020 = 2025 bytes) but 506 do not.
    // Counts above 2048 ask for 2048 bytes, which always exceeds the capacity, and so 4 * count is
    // never computed for them.
    if (!makeRoom(count > MSG_FRAME_LIMIT ? MSG_FRAME_LIMIT : 4 + 4 * count)) return;  // no overflow
    pushInt(count);
    for (int i = 0; i < count; ++i) pushInt(values[i]);
}

void MsgBuffer::pushString(const QEL_String& s) {
    const int size = s.getSize();
    if (!makeRoom(4 + size)) return;
    pushInt(size);
    append(s.getText(), size);
}

void MsgBuffer::pushString(const char* text) {
    const char* t = text ? text : "";
    // The size counts the NUL, so "abc" is stored as size 4 and four bytes, and a null or empty
    // text as size 1 and a single NUL.
    const int size = static_cast<int>(std::strlen(t)) + 1;
    if (!makeRoom(4 + size)) return;
    pushInt(size);
    append(t, size);
}

void MsgBuffer::pushStringArray(int count, const QEL_String* strings) {
    if (count < 0) count = 0;
    // Only the count is reserved here, since each string reserves its own space. If one does not
    // fit, the whole message is dropped and the later strings are ignored.
    if (!makeRoom(4)) return;
    pushInt(count);
    for (int i = 0; i < count; ++i) pushString(strings[i]);
}

void MsgBuffer::pushPath(const QEL_Path& path) {
    const int count = path.getCount();
    // Each point takes 8 bytes, so behind a lone type byte 252 points fit (1 + 4 + 2016 = 2021
    // bytes) and 253 do not.
    if (!makeRoom(4 + 8 * count)) return;
    pushInt(count);
    for (const QEL_Pair* p = path.firstNode(); p; p = QEL_Path::nextNode(p)) {
        pushInt(p->x);
        pushInt(p->y);
    }
}

void MsgBuffer::pushBytes(const void* bytes, int n) {
    if (n <= 0 || !makeRoom(n)) return;
    append(bytes, n);
}

void MsgBuffer::release() {
    // Below the batch threshold the messages simply stay queued for a later send. The flag does
    // not hold back makeRoom(), which flushes a full payload even while holding.
    holding_ = 0;
    if (length_ >= MSG_BATCH_SEND) send();
}

void MsgBuffer::writeHeaderTail(int compressed, uint32_t packedSize, uint32_t rawSize, uint32_t crc) {
    frame_[FrameHeader::COMPRESSED] = static_cast<unsigned char>(compressed);
    storeLE32(packedSize, frame_ + FrameHeader::PACKED_SIZE);
    storeLE32(rawSize, frame_ + FrameHeader::RAW_SIZE);
    storeLE32(crc, frame_ + FrameHeader::CRC);
    frame_[FrameHeader::CONNECT] = connect_;
    frame_[FrameHeader::RESERVED] = 0;
    frame_[FrameHeader::RESERVED + 1] = 0;
}

void MsgBuffer::frameAndSend(bool addressed, int target) {
    sending_ = 1;
    discarding_ = false;
    // Without a sender or with an empty payload nothing is framed, and the payload and lastResult_
    // stay as they are.
    if (sender_ && length_ > 0) {
        storeFrameMark();
        unsigned char* body = frame_ + FrameHeader::SIZE;
        std::memset(body, 0, static_cast<size_t>(length_));
        int frameLength = 0;
        bool imploded = false;
        if (length_ >= MSG_COMPRESS_FROM) {
            uint32_t crc = 0;
            int packed = 0;
            int len = length_;
            const unsigned char* out = compressor_.compress(payload_, crc, packed, len);
            // Packed data is used only when it is strictly smaller; otherwise the raw branch below
            // frames the same payload, with packedSize and crc set to 0.
            if (packed < length_) {
                writeHeaderTail(1, static_cast<uint32_t>(packed), static_cast<uint32_t>(length_), crc);
                std::memcpy(body, out, static_cast<size_t>(packed));
                frameLength = packed + FrameHeader::SIZE;
                imploded = true;
            } else {
                diagOut("The Compression Did Not Work\n");
                diagOut("1 Compressed[%d][%d] \n", 0, length_);
            }
        }
        if (!imploded) {
            writeHeaderTail(0, 0, static_cast<uint32_t>(length_), 0);
            std::memcpy(body, payload_, static_cast<size_t>(length_));
            frameLength = length_ + FrameHeader::SIZE;
        }
        lastResult_ =
            addressed ? sender_->sendTo(frame_, frameLength, target) : sender_->send(frame_, frameLength);
        // Nothing beyond length_ is ever written (appends grow it, a discard clears what it
        // drops), so clearing the used bytes leaves the whole payload zero.
        std::memset(payload_, 0, static_cast<size_t>(length_));
        // The batch is emptied whatever result the sender returned, so a failed send is not
        // repeated from here.
        length_ = 0;
        messageStart_ = 0;
    }
    sending_ = 0;
}

void MsgBuffer::send() {
    frameAndSend(false, 0);
}

void MsgBuffer::sendTo(int target) {
    frameAndSend(true, target);
}

void MsgBuffer::sendEmptyFrame() {
    // The queued payload is left alone, and the connect value goes into the header before it is
    // cleared.
    writeHeaderTail(0, 0, 0, 0);
    if (sender_) sender_->send(frame_, FrameHeader::SIZE);
    connect_ = 0;
}

void MsgBuffer::sendLongText(int kind, const QEL_String& text) {
    sendLongText(kind, text.getText(), text.length());
}

void MsgBuffer::sendLongText(int kind, const char* text, int length) {
    if (!text || length < 0) {
        text = "";
        length = 0;
    }
    // Each piece goes out as a counted string; a chunk plus its NUL fits this stack buffer.
    char piece[textChunkSize() + 1];
    int at = 0;
    // The loop runs at least once, so an empty text still yields one message marked as last. A
    // text of 1300 characters goes out as pieces of 512, 512 and 276 with last flags 0, 0 and 1; a
    // text of exactly 1024 gives two pieces and no empty third one.
    do {
        const int n = length - at > textChunkSize() ? textChunkSize() : length - at;
        const bool last = at + n >= length;
        std::memcpy(piece, text + at, static_cast<size_t>(n));
        piece[n] = 0;
        if (!last) hold();
        putByte(MsgType::TEXT_LINE);
        pushInt(last ? 1 : 0);
        pushInt(kind);
        pushString(piece);
        if (last) {
            send();
        } else {
            release();
        }
        at += n;
    } while (at < length);
}

bool readByte(MsgReadCursor& cursor, int& value) {
    if (cursor.remaining() < 1) {
        diagErr("Malformed message: byte past the end of the payload\n");
        return false;
    }
    // The byte is sign-extended, so a type written as 200 reads back as -56.
    value = static_cast<signed char>(*cursor.at);
    cursor.at += 1;
    return true;
}

bool readInt(MsgReadCursor& cursor, int& value) {
    if (cursor.remaining() < 4) {
        diagErr("Malformed message: int past the end of the payload (%d bytes left)\n", cursor.remaining());
        return false;
    }
    const unsigned char* p = cursor.at;
    value = static_cast<int>(loadLE32(p));
    cursor.at += 4;
    return true;
}

bool readIntArray(MsgReadCursor& cursor, int& count, int* values, int room) {
    // Work is done on a copy of the cursor, so a failure after the count was read still leaves the
    // caller's cursor at the start of the field.
    MsgReadCursor c = cursor;
    int n = 0;
    if (!readInt(c, n)) return false;
    if (n < 0 || n > MSG_MAX_ARRAY_COUNT || n > room) {
        diagErr("Malformed message: int array count %d (room %d)\n", n, room);
        return false;
    }
    if (c.remaining() / 4 < n) {
        diagErr("Malformed message: int array of %d past the end of the payload\n", n);
        return false;
    }
    // The length was checked above, so these reads cannot fail and values is written only for a
    // well-formed array.
    for (int i = 0; i < n; ++i) readInt(c, values[i]);
    count = n;
    cursor = c;
    return true;
}

bool readString(MsgReadCursor& cursor, QEL_String& out) {
    MsgReadCursor c = cursor;
    int size = 0;
    if (!readInt(c, size)) return false;
    if (size < 1 || size > MSG_MAX_STRING_SIZE) {
        diagErr("Malformed message: string size %d\n", size);
        return false;
    }
    const void* nul = std::memchr(c.at, 0, static_cast<size_t>(c.remaining()));
    if (!nul) {
        diagErr("Malformed message: string of size %d has no NUL inside the payload\n", size);
        return false;
    }
    const int length = static_cast<int>(static_cast<const unsigned char*>(nul) - c.at);
    // The stated size must agree with the first NUL found: "abc" needs size 4. This also proves
    // that size bytes lie inside the payload, which the advance below depends on.
    if (length + 1 != size) {
        diagErr("Malformed message: string size %d does not match its text of %d characters\n", size, length);
        return false;
    }
    out = reinterpret_cast<const char*>(c.at);
    c.at += size;
    cursor = c;
    return true;
}

bool readStringArray(MsgReadCursor& cursor, int& count, std::unique_ptr<QEL_String[]>& strings) {
    MsgReadCursor c = cursor;
    int n = 0;
    if (!readInt(c, n)) return false;
    // Each string takes at least 5 bytes, so a count beyond that is refused before allocating.
    if (n < 0 || n > MSG_MAX_ARRAY_COUNT || n > c.remaining() / 5) {
        diagErr("Malformed message: string array count %d\n", n);
        return false;
    }
    // Strings are read into a temporary array, so the caller's array survives a malformed entry.
    // At least one element is allocated, so the result is not null even for a count of 0.
    std::unique_ptr<QEL_String[]> read(new QEL_String[static_cast<size_t>(n > 0 ? n : 1)]);
    for (int i = 0; i < n; ++i) {
        if (!readString(c, read[i])) return false;
    }
    count = n;
    strings = std::move(read);
    cursor = c;
    return true;
}

bool readPath(MsgReadCursor& cursor, QEL_Path& path) {
    // Unlike the outputs of the array readers, the path is emptied first, so after a failure it
    // holds no points.
    path.clear();
    MsgReadCursor c = cursor;
    int n = 0;
    if (!readInt(c, n)) return false;
    if (n < 0 || n > MSG_MAX_PATH_POINTS) {
        diagErr("Malformed message: point count %d\n", n);
        return false;
    }
    if (c.remaining() / 8 < n) {
        diagErr("Malformed message: point list of %d past the end of the payload\n", n);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        readInt(c, x);
        readInt(c, y);
        path.addTail(x, y);
    }
    cursor = c;
    return true;
}

bool readBytes(MsgReadCursor& cursor, void* destination, int n) {
    // A length of 0 is accepted and leaves the cursor in place.
    if (n < 0 || cursor.remaining() < n) {
        diagErr("Malformed message: %d raw bytes past the end of the payload\n", n);
        return false;
    }
    std::memcpy(destination, cursor.at, static_cast<size_t>(n));
    cursor.at += n;
    return true;
}
