/*
 * Runs a whole client without a real connection or sound device. The fixture installs a recording
 * comm in the client globals, and the frame and view built on them send into it. Tests queue
 * packets in inbound, move the clock with advance and read the decoded sends with the take
 * functions, which share one read position. TapComm instead wraps another comm and notes the
 * message types passing through.
 */
#include "tests/OrrinClient/ClientFixture.h"

#include <algorithm>

#include "client/dialogs/DialogPictures.h"
#include "platform/config/ConfigStore.h"
#include "platform/sound/VirtualSoundDevice.h"
#include "qel/foundation/TimeReq.h"
#include "tests/support/SentMessages.h"
#include "tools/assetgen/DialogAssets.h"

int RecordingComm::send(const unsigned char* frame, int length, int) {
    sent.push_back({false, std::vector<unsigned char>(frame, frame + length)});
    // Runs after the frame is stored, so the callback already finds it in sent.
    if (onSend) onSend();
    return 0;
}

int RecordingComm::sendDirect(const unsigned char* frame, int length) {
    sent.push_back({true, std::vector<unsigned char>(frame, frame + length)});
    if (onSend) onSend();
    return 0;
}

int RecordingComm::receive(unsigned char* buffer, int max) {
    if (inbound.empty()) return 0;
    std::vector<unsigned char> packet = std::move(inbound.front());
    inbound.pop_front();
    // A packet longer than max is cut, and its rest is lost because the packet has left the queue.
    int n = std::min(static_cast<int>(packet.size()), max);
    std::copy(packet.begin(), packet.begin() + n, buffer);
    return n;
}

namespace {
std::unique_ptr<SoundDevice> virtualDevice() {
    return std::make_unique<VirtualSoundDevice>();
}
}  // namespace

int TapComm::send(const unsigned char* frame, int length, int target) {
    // Only the type byte is noted; the frame goes on unchanged even when it cannot be decoded.
    DecodedFrame d = decodeFrame(frame, length);
    if (d.ok && !d.payload.empty()) sent.push_back(d.payload[0]);
    return inner_->send(frame, length, target);
}

int TapComm::receive(unsigned char* buffer, int max) {
    const int n = inner_->receive(buffer, max);
    if (n > 0) {
        DecodedFrame d = decodeFrame(buffer, n);
        if (d.ok && !d.payload.empty()) received.push_back(d.payload[0]);
    }
    return n;
}

int TapComm::seen(int type) const {
    return static_cast<int>(std::count(received.begin(), received.end(), type));
}

bool TapComm::sentType(int type) const {
    return std::find(sent.begin(), sent.end(), type) != sent.end();
}

// The clock queue, sound opener, config folder and globals are set before the frame and view are
// built.
ClientFixture::ClientFixture(bool singlePlayer, const std::string& configFolder) {
    QEL_TimeReq::resetForTests();
    previousOpener_ = setSoundDeviceOpener(virtualDevice);
    setConfigFolder(configFolder.empty() ? gfx.base().pathOf("config") : configFolder);
    hubLog().clear();
    // The dialogs' pictures, read anew from this base.
    assets::writeDialogAssets(gfx.base().path());
    clearDialogPictures();
    resetClientGlobals();
    ClientGlobals& cg = clientGlobals();
    cg.logoutDelayMs = 0;
    cg.singlePlayer = singlePlayer ? 1 : 0;
    auto recording = std::make_unique<RecordingComm>();
    // A borrowed pointer: the globals own the comm, so it is valid until they are reset.
    comm = recording.get();
    cg.comm = std::move(recording);
    frame = std::make_unique<MainFrame>(&window);
    view = std::make_unique<ClientView>(&window, frame.get(), nullptr);
    frame->setView(view.get());
    frame->create();
}

// The view goes before the frame it was given, and both go before the globals are reset.
ClientFixture::~ClientFixture() {
    view.reset();
    frame.reset();
    resetClientGlobals();
    QEL_TimeReq::resetForTests();
    clearDialogPictures();
    setConfigFolder("");
    setSoundDeviceOpener(previousOpener_);
}

// Whole steps only, so 25 ms in steps of 10 advances 30. The step must not be 0, and a frame step
// that returns false ends the run early.
void ClientFixture::advance(uint32_t ms, uint32_t step) {
    for (uint32_t done = 0; done < ms; done += step) {
        clock.advance(step);
        if (!view->frameStep(0)) return;
    }
}

std::vector<SentMessage> ClientFixture::takeSent() {
    std::vector<SentMessage> out;
    // taken_ persists between calls, so each send is returned once.
    for (; taken_ < comm->sent.size(); ++taken_) {
        DecodedFrame f = decodeFrame(comm->sent[taken_].frame);
        const std::vector<unsigned char>& p = f.payload;
        if (p.empty()) {
            out.push_back({-1, {f.connect}});  // a header-only frame: its connect flag
            continue;
        }
        SentMessage m;
        m.type = p[0];
        // Reads whole ints, low byte first; up to three bytes left at the end are ignored.
        for (size_t i = 1; i + 4 <= p.size(); i += 4)
            m.ints.push_back(
                static_cast<int>(p[i] | (p[i + 1] << 8) | (p[i + 2] << 16) | (uint32_t(p[i + 3]) << 24)));
        out.push_back(m);
    }
    return out;
}

std::vector<int> ClientFixture::takeSentTypes() {
    std::vector<int> types;
    for (const SentMessage& m : takeSent()) types.push_back(m.type);
    return types;
}

std::vector<std::string> ClientFixture::takeSentText() {
    std::vector<std::vector<unsigned char>> frames;
    // Moves the same position as takeSent, so frames taken here do not show up there.
    for (; taken_ < comm->sent.size(); ++taken_) frames.push_back(comm->sent[taken_].frame);
    return clientFramesText(frames);
}
