// Messages built once for many clients. A message (or a batch of them) that is the same for
// every recipient is pushed, framed and imploded once into frames that are handed to each
// recipient's sender as they are; a recipient whose buffer already holds messages gets the
// message appended to its own batch instead, so the order of what it receives never changes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class MsgBuffer;
class ServedClient;

using BuiltFrame = std::vector<unsigned char>;

// The frames an empty message buffer sends for what fill pushes (and a final send).
std::vector<BuiltFrame> buildFrames(const std::function<void(MsgBuffer&)>& fill);

// Whether the buffer's next frame would carry only what is pushed from now on, with nothing of
// its own in the header: built frames may then go to its sender as they are.
bool takesBuiltFrames(const MsgBuffer& buffer);

// Hands the frames to the buffer's sender.
void sendBuiltFrames(MsgBuffer& buffer, const std::vector<BuiltFrame>& frames);

// One message for many recipients.
class SharedMessage {
public:
    // fill pushes exactly one message (putByte, then its fields).
    explicit SharedMessage(const std::function<void(MsgBuffer&)>& fill);
    // The message to the buffer's client, sent at once.
    void sendTo(MsgBuffer& recipient) const;
    // The message to each of the clients in turn. The state each send touches lies far apart in
    // memory, one client from the next, so it is fetched a few recipients ahead instead of one
    // miss after another: in a crowd those misses were most of a world pass.
    void sendToEach(const std::vector<ServedClient*>& recipients) const;
    // Messages built so far in the process (each one framed once).
    static uint64_t builds();

private:
    std::vector<unsigned char> message_;
    std::vector<BuiltFrame> frames_;
};
