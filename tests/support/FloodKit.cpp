/*
 * Measures how a live server answers one player while another floods it. open() must succeed
 * first: it brings the pinger, the flooder and the bystanders into the world. run() then floods on
 * the calling thread while one helper thread times PINGs and another drains the bystanders. Each
 * client belongs to one thread at a time, so run() touches the pinger itself only after both
 * helpers are joined. Addresses come from a counter that only rises, and a flooder that was cut
 * off is replaced at the start of the next run.
 */
#include "tests/support/FloodKit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/support/Percentile.h"
#include "tests/support/PlayerRoad.h"

namespace flood {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// The account whose character the log-ins without a list ask for.
constexpr const char* VICTIM = "victim";
// Payload bytes of one flood frame.
constexpr size_t FRAME_PAYLOAD = 1400;
// Log-in sessions of the flood without a list under way at once.
constexpr size_t ENTRY_SESSIONS = 32;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

Bytes msg(int type) {
    // A message is its type byte followed by its fields, which the callers push on behind it.
    return {static_cast<unsigned char>(type)};
}

void append(Bytes& to, const Bytes& m) {
    to.insert(to.end(), m.begin(), m.end());
}

// One message of the flood (not for the log-ins without a list, which are sessions of their own).
Bytes floodMessage(Kind kind, const std::string& user) {
    switch (kind) {
        case Kind::SAVES: {
            Bytes m = msg(ClientMsgType::SAVE_CHARACTER);
            for (int v : {0, 1, 1, 2, 3, 4, 5, 6}) pushTestInt(m, v);
            return m;
        }
        case Kind::CHAT: {
            Bytes m = msg(ClientMsgType::CHAT);
            pushTestInt(m, -1);
            pushTestString(m, "a line to everybody, again and again");
            return m;
        }
        case Kind::MAP_RESTARTS: {
            Bytes m = msg(ClientMsgType::REQUEST_MAP);
            pushTestString(m, "DarkWood");
            return m;
        }
        case Kind::REENTRIES:
            return roadEnterMsg(user);
        // The log-ins without a list stand here to complete the switch; run() builds their payload
        // itself and does not call this for them.
        case Kind::ENTRIES_WITHOUT_LIST:
        case Kind::PINGS:
            break;
    }
    return msg(ClientMsgType::PING);
}

// Counts the diagnostic bytes and prints nothing.
class LogCounter : public DiagSink {
public:
    LogCounter() : previous_(setDiagSink(this)) {}
    ~LogCounter() override { setDiagSink(previous_); }
    void write(DiagStream, const std::string& text) override {
        // Relaxed order is enough for a sum, as no other data is published through it.
        bytes.fetch_add(static_cast<long>(text.size()), std::memory_order_relaxed);
    }
    std::atomic<long> bytes{0};

private:
    DiagSink* previous_;
};

}  // namespace

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::SAVES:
            return "saves";
        case Kind::CHAT:
            return "chat_to_everybody";
        case Kind::ENTRIES_WITHOUT_LIST:
            return "entries_without_list";
        case Kind::MAP_RESTARTS:
            return "map_request_restarts";
        case Kind::REENTRIES:
            return "reentries";
        case Kind::PINGS:
            return "pings";
    }
    return "?";
}

double Figures::p50Ms() const {
    return percentile(roundTripsMs, 0.5);
}

double Figures::p99Ms() const {
    return percentile(roundTripsMs, 0.99);
}

double Figures::maxMs() const {
    return percentile(roundTripsMs, 1.0);
}

Stage::Stage(const ScriptedClient::Options& base, int bystanders, int firstAddress)
    : base_(base), bystanderCount_(bystanders), firstAddress_(firstAddress), nextAddress_(firstAddress) {
    // Every session starts from a copy of base_, so this reaches the players and the short log-in
    // sessions alike.
    base_.answerHeartbeats = true;
}

Stage::~Stage() = default;

bool Stage::fail(const std::string& why) {
    error_ = why;
    return false;
}

std::unique_ptr<ScriptedClient> Stage::session(const std::string& address) {
    ScriptedClient::Options o = base_;
    o.address = address;
    auto c = std::make_unique<ScriptedClient>(o);
    ScriptedMsg m;
    // Three steps in order: our connection, the server's connection back, then its SERVER_INFO. A
    // failure at one of them gives null, and the half-open client is destroyed on return.
    if (!c->open() || !c->acceptConnectBack(5000) || !c->waitFor(MsgType::SERVER_INFO, m, 5000))
        return nullptr;
    return c;
}

bool Stage::open() {
    teachPlayerLayouts();
    // The account the log-ins without a list ask for: made, listed, left.
    {
        auto setup = session(testClientAddress(nextAddress_++));
        ScriptedMsg m;
        if (!setup || !setup->sendFrame(roadVersionMsg()) ||
            !setup->sendFrame(roadCreateMsg(VICTIM, VICTIM)) ||
            !setup->sendFrame(roadAccountMsg(ClientMsgType::LIST_CHARACTERS, VICTIM)) ||
            !setup->waitFor(MsgType::CHARACTER_SLOT, m, 10000))
            return fail("the account of the log-ins was not made");
        // Sent before the end of the block destroys the client, so the account stays behind with
        // no player of this stage on it.
        setup->sendType(ClientMsgType::LOGOUT);
    }
    auto player = [&](const std::string& user) -> std::unique_ptr<ScriptedClient> {
        auto c = session(testClientAddress(nextAddress_++));
        // The road returns 0 once the player is in the world; other results drop the client.
        if (!c || enterWorldByRoad(*c, user, user, true) != 0) return nullptr;
        return c;
    };
    pinger_ = player("pinger");
    if (!pinger_) return fail("the pinger did not enter the world");
    if (!freshFlooder()) return fail("the flooder did not enter the world");
    for (int i = 0; i < bystanderCount_; ++i) {
        auto c = player("bystander" + std::to_string(i));
        if (!c) return fail("bystander " + std::to_string(i) + " did not enter the world");
        bystanders_.push_back(std::move(c));
    }
    return true;
}

bool Stage::freshFlooder() {
    // The old client is destroyed before the new one connects, so two flooders are not held at
    // once.
    flooder_.reset();
    flooder_ = session(testClientAddress(nextAddress_++));
    if (!flooder_ || enterWorldByRoad(*flooder_, "flooder" + std::to_string(flooders_),
                                      "flooder" + std::to_string(flooders_), true) != 0) {
        flooder_.reset();
        return false;
    }
    // Counted only on success, so the flooder in play has the number flooders_ - 1, which run()
    // needs to name its account. A failed attempt leaves the number for the next try, though with
    // a new address.
    ++flooders_;
    return true;
}

Figures Stage::run(Kind kind, double seconds, double bytesPerSecond) {
    Figures f;
    // A flood that got its flooder cut off leaves the next one a fresh player.
    if ((flooderCut_ || !flooder_) && !freshFlooder()) {
        // No flood took place: seconds stays 0, which the rate calculations test before they
        // divide, and kind stays PINGS.
        f.flooderCut = true;
        return f;
    }
    f.kind = kind;
    f.seconds = seconds;
    LogCounter log;
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    const auto until = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));

    // The pinger: one PING in flight, timed.
    std::thread pinger([&] {
        // Until the join only this thread touches roundTripsMs, so the vector needs no lock.
        ScriptedMsg m;
        while (!stop.load()) {
            const auto t0 = Clock::now();
            if (!pinger_->sendType(ClientMsgType::PING)) break;
            bool ponged = false;
            // Waits in short slices so that stop is noticed soon. A PING still unanswered after
            // 10000 ms, or when the run stops, leaves no sample.
            while (!ponged && msSince(t0) < 10000 && !stop.load()) {
                if (!pinger_->next(m, 20)) continue;
                ponged = m.type == MsgType::PONG;
            }
            if (ponged) f.roundTripsMs.push_back(msSince(t0));
            pinger_->inbox().clear();
        }
    });
    // The bystanders read what they are sent.
    std::thread readers([&] {
        while (!stop.load()) {
            for (auto& c : bystanders_) {
                // Unread, their lines would fill up with what the flood makes the server tell
                // everybody.
                c->pump();
                c->inbox().clear();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    // The budget grows with the time since the start: at 100000 bytes a second, 250 ms in, sending
    // is allowed while bytesSent is at most 25000. The test comes before the send, so the last
    // frame may go past the budget.
    auto paced = [&] {
        if (bytesPerSecond <= 0) return true;
        return static_cast<double>(f.bytesSent) <= bytesPerSecond * msSince(start) / 1000.0;
    };
    auto sendFlood = [&](const Bytes& payload) {
        if (!flooder_->sendFrame(payload)) {
            f.flooderCut = true;
            return false;
        }
        f.bytesSent += static_cast<long>(payload.size()) + 24;  // prefix and frame header
        return true;
    };

    if (kind == Kind::ENTRIES_WITHOUT_LIST) {
        // Fresh sessions, each from its own address: version check and GAME_COMMAND 142 for an
        // account it never listed, then LOGOUT.
        struct Entry {
            std::unique_ptr<ScriptedClient> c;
            Clock::time_point openedAt;
            bool sent = false;
            Clock::time_point sentAt;
        };
        std::vector<Entry> entries;
        Bytes payload = roadVersionMsg();
        append(payload, roadEnterMsg(VICTIM));
        append(payload, msg(ClientMsgType::LOGOUT));
        while (Clock::now() < until) {
            // The time is tested again here because a failed open adds no entry and no bytes, and
            // repeated failures would otherwise hold this loop past the end of the run.
            while (entries.size() < ENTRY_SESSIONS && paced() && Clock::now() < until) {
                ScriptedClient::Options o = base_;
                o.address = testClientAddress(nextAddress_++);
                Entry e{std::make_unique<ScriptedClient>(o), Clock::now(), false, {}};
                if (!e.c->open(500)) continue;
                f.bytesSent += 24;
                entries.push_back(std::move(e));
            }
            for (Entry& e : entries) {
                // Polled with a zero timeout, so one session waiting for its connect-back does not
                // hold up the others. Skipping the rest of the body also leaves its inbox
                // uncleared.
                if (!e.c->connectedBack()) {
                    e.c->acceptConnectBack(0);
                    continue;
                }
                e.c->pump();
                // The payload goes out once per session, and only after SERVER_INFO has arrived.
                // This test must come before the inbox is cleared below, or the SERVER_INFO would
                // be lost.
                if (!e.sent && e.c->countInInbox(MsgType::SERVER_INFO) > 0 && e.c->sendFrame(payload)) {
                    e.sent = true;
                    e.sentAt = Clock::now();
                    f.bytesSent += static_cast<long>(payload.size()) + 24;
                    ++f.messagesSent;
                }
                e.c->inbox().clear();
            }
            // A session goes soon after its log-in was sent; one that never started, after a while.
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [](const Entry& e) {
                                             return e.sent ? msSince(e.sentAt) > 100
                                                           : msSince(e.openedAt) > 3000;
                                         }),
                          entries.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        const Bytes one = floodMessage(kind, "flooder" + std::to_string(flooders_ - 1));
        Bytes payload;
        while (payload.size() + one.size() <= FRAME_PAYLOAD) append(payload, one);
        // Frames hold whole messages only. A PING is one byte, so 1400 of them fill a frame and
        // each frame sent adds 1400 to messagesSent.
        const long perFrame = static_cast<long>(payload.size() / one.size());
        while (Clock::now() < until) {
            // A flooder that was cut off idles here instead of ending the run, so the pinger is
            // still timed over the whole span.
            if (f.flooderCut || !paced()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            } else if (sendFlood(payload)) {
                f.messagesSent += perFrame;
            }
            // Runs on idle rounds too: it takes in the server's answers, and its failure shows a
            // closed line even when nothing is being sent.
            if (!flooder_->pump()) f.flooderCut = true;
            flooder_->inbox().clear();
        }
    }
    // Both helpers hold references to locals of this call, so they must be joined before the
    // figures are read or returned.
    stop = true;
    pinger.join();
    readers.join();
    // Read before the settling below, so bytes logged while the server drains do not count, though
    // the counter still swallows them.
    f.logBytes = log.bytes.load();
    flooderCut_ = f.flooderCut;
    // Let what the flood left waiting drain before the next run.
    const auto settle = Clock::now();
    while (msSince(settle) < 1000) {
        // A cut noticed only now makes the next run start with a fresh flooder, but leaves this
        // run's figures as they are.
        if (!flooder_->pump()) flooderCut_ = true;
        flooder_->inbox().clear();
        // PONGs that come late are dropped here, so they do not pass for the answer to the next
        // run's first PING.
        pinger_->pump();
        pinger_->inbox().clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f;
}

std::pair<Figures, Figures> Stage::runWithYardstick(Kind kind, double seconds) {
    Figures flood = run(kind, seconds);
    // The rate is averaged over the flood's span: 3000000 bytes in 10 seconds paces the PINGs to
    // 300000 a second. A flood that sent nothing gives 0, which run() takes as no pacing.
    Figures pings = run(Kind::PINGS, seconds, flood.seconds > 0 ? flood.bytesSent / flood.seconds : 0);
    return {flood, pings};
}

}  // namespace flood
