// A headless client for tests: the graphics library on a temporary base, the settings store in a
// folder of that base, a fake clock, a scripted operator, a fresh ClientGlobals with a recording
// transport, and the main frame and view on a HeadlessWindow. initialUpdate() runs the start-up.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "OrrinClient/MainFrame.h"
#include "platform/clock/FakeClock.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/FrameDecoder.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/RecordingOperatorUi.h"

// Keeps what the client sends; hands out the packets a test queues.
class RecordingComm : public QEL_ClientComm {
public:
    int send(const unsigned char* frame, int length, int target) override;
    int sendDirect(const unsigned char* frame, int length) override;
    int receive(unsigned char* buffer, int max) override;
    void shutdown() override { ++shutdowns; }

    struct Sent {
        bool direct;
        std::vector<unsigned char> frame;
    };
    std::vector<Sent> sent;
    std::deque<std::vector<unsigned char>> inbound;
    int shutdowns = 0;
    // Runs inside every send (a handler's answer), e.g. a nested dispatch.
    std::function<void()> onSend;
};

// A real transport with a record of the first message type of each packet it sends and takes.
class TapComm : public QEL_ClientComm {
public:
    explicit TapComm(std::unique_ptr<QEL_ClientComm> inner) : inner_(std::move(inner)) {}
    int send(const unsigned char* frame, int length, int target) override;
    int sendDirect(const unsigned char* frame, int length) override {
        return inner_->sendDirect(frame, length);
    }
    int receive(unsigned char* buffer, int max) override;
    bool isLost() const override { return inner_->isLost(); }
    void shutdown() override { inner_->shutdown(); }
    // How many packets of that type were taken; whether one was sent.
    int seen(int type) const;
    bool sentType(int type) const;
    std::vector<int> sent, received;

private:
    std::unique_ptr<QEL_ClientComm> inner_;
};

// One sent message: its type byte and its int fields.
struct SentMessage {
    int type = -1;
    std::vector<int> ints;
};

class ClientFixture {
public:
    // The settings live in configFolder when one is given (a restart keeps them), else in the
    // temporary base.
    explicit ClientFixture(bool singlePlayer = false, const std::string& configFolder = "");
    ~ClientFixture();

    void initialUpdate() { view->initialUpdate(); }
    // Moves the fake clock on by ms in steps of step ms, running the loop without waiting.
    void advance(uint32_t ms, uint32_t step = 100);
    // Every message sent since the last call, in order (frames split by their int fields, so
    // only for messages of plain ints).
    std::vector<SentMessage> takeSent();
    // The types of takeSent().
    std::vector<int> takeSentTypes();
    // Every message sent since the last take, decoded by the client-to-server layouts.
    std::vector<std::string> takeSentText();

    ClientGlobals& g() { return clientGlobals(); }

    FakeClock clock;
    GraphicsFixture gfx;
    RecordingOperatorUi ui;
    HeadlessWindow window{FRAME_WIDTH, FRAME_HEIGHT};
    RecordingComm* comm = nullptr;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<ClientView> view;

private:
    size_t taken_ = 0;
    SoundDeviceOpener previousOpener_ = nullptr;
};
