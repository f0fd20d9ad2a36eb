/*
 * Plays the client side of a two-connection protocol: requests go out on line_, and the server's
 * messages come back on back_, a connection the server opens to our listener. open() must come
 * first, then acceptConnectBack(), before pump() has anything to read. pump() collects bytes in
 * incoming_, cuts them into frames, and splitFrame() and splitPayload() turn these into messages
 * in inbox_, where next() and waitFor() find them. ScriptedCrowd does the same for many clients
 * with one poll. A client has no lock of its own, and the layout table is shared by all clients.
 */
#include "tests/support/ScriptedClient.h"

#include <time.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/clock/Clock.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/PacketCompressor.h"

namespace {

constexpr int HEADER_SIZE = 20;
constexpr int MAX_FRAME = 2048;
constexpr int HEARTBEAT = 107;
constexpr int HEARTBEAT_REPLY = 108;

// Real time, whatever clock the test installed: waits here must not depend on a fake clock.
uint32_t realNowMs() {
    // The 32-bit millisecond count wraps after about 49 days, so callers compare times through
    // tickDiff, not directly.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

int waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    std::vector<pollfd> v{p};
    std::string err;
    // Callers ignore the result: after a wake-up, a time-out or an error they try the socket again
    // and check their own deadline.
    int n = net::pollWait(v, timeoutMs, err);
    return n;
}

}  // namespace

ScriptedClient::ScriptedClient(Options options) : options_(std::move(options)) {}

ScriptedClient::~ScriptedClient() = default;

uint32_t ScriptedClient::clientId() const {
    net::Ipv4 a;
    net::Ipv4::parse(options_.address, a);
    return a.asClientId();
}

bool ScriptedClient::fail(const std::string& why) {
    lastError_ = why;
    return false;
}

bool ScriptedClient::listen() {
    net::Ipv4 a;
    if (!net::Ipv4::parse(options_.address, a)) return fail("bad address " + options_.address);
    std::string err;
    // The port comes from the options because the server has to know where to connect back; 16 is
    // the backlog.
    if (!listener_.listen(a, options_.connectBackPort, 16, err)) return fail("listen: " + err);
    return true;
}

bool ScriptedClient::connect(int timeoutMs) {
    net::Ipv4 self, server;
    if (!net::Ipv4::parse(options_.address, self) || !net::Ipv4::parse(options_.serverAddress, server))
        return fail("bad address");
    std::string err;
    net::TcpSocket s;
    // Binding to our own address makes the server see this client as distinct from others on the
    // same machine; port 0 lets the system choose a free one. Non-blocking mode must be set before
    // the connect starts, or the time-out below could not be kept.
    if (!s.create(err) || !s.bind(self, 0, err) || !s.setNonBlocking(true, err))
        return fail("socket: " + err);
    net::IoStatus st = s.startConnect(server, options_.serverPort, err);
    if (st == net::IoStatus::Failed) return fail("connect: " + err);
    uint32_t start = realNowMs();
    while (st == net::IoStatus::WouldBlock) {
        // A connect in progress reports its end by the socket becoming writable. The 20 ms slices
        // bring the loop back to the deadline check even when nothing happens.
        pollfd p{s.fd(), POLLOUT, 0};
        std::vector<pollfd> v{p};
        net::pollWait(v, 20, err);
        st = s.connectResult(err);
        if (st == net::IoStatus::Failed) return fail("connect: " + err);
        if (tickDiff(realNowMs(), start) > timeoutMs) return fail("connect timed out");
    }
    // The member is replaced only after success, so a failed attempt leaves the earlier line as it
    // was.
    line_ = std::move(s);
    return true;
}

bool ScriptedClient::open(int timeoutMs) {
    // Listening comes before connecting, so that the server finds the port open however fast it
    // connects back. A listener opened by an earlier listen() is kept. The connect-back itself is
    // not awaited here.
    if (!listener_.valid() && !listen()) return false;
    return connect(timeoutMs) && sendConnectFrame();
}

bool ScriptedClient::acceptConnectBack(int timeoutMs) {
    uint32_t start = realNowMs();
    for (;;) {
        net::Ipv4 peer;
        std::string err;
        net::TcpSocket s;
        // Accepting is tried before the deadline is looked at, so a time-out of 0 still makes one
        // attempt; ScriptedCrowd::pump relies on that.
        net::IoStatus st = listener_.accept(s, peer, err);
        if (st == net::IoStatus::Done) {
            back_ = std::move(s);
            if (options_.receiveBuffer > 0) back_.setReceiveBuffer(options_.receiveBuffer, err);
            // With the listener closed, a second connect-back from the server is refused; tests
            // that expect one set keepListening.
            if (!options_.keepListening) listener_.close();
            return true;
        }
        if (st == net::IoStatus::Failed) return fail("accept: " + err);
        int left = timeoutMs - tickDiff(realNowMs(), start);
        if (left <= 0) return fail("no connect-back");
        waitReadable(listener_.fd(), left < 20 ? left : 20);
    }
}

bool ScriptedClient::sendRaw(const void* bytes, size_t length) {
    // The line is non-blocking; tests send little, so a short wait for room is enough.
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // The 2000 ms cover the whole send, not each piece. If it fails midway, the bytes already
    // taken by the socket stay sent, so the server may hold only the front of a packet.
    uint32_t start = realNowMs();
    while (length > 0) {
        size_t done = 0;
        std::string err;
        net::IoStatus st = line_.sendSome(p, length, done, err);
        if (st == net::IoStatus::Done) {
            // The socket may take fewer bytes than offered; the next round continues with the
            // rest.
            p += done;
            length -= done;
        } else if (st == net::IoStatus::WouldBlock) {
            if (tickDiff(realNowMs(), start) > 2000) return fail("send timed out");
            pollfd pf{line_.fd(), POLLOUT, 0};
            std::vector<pollfd> v{pf};
            net::pollWait(v, 20, err);
        } else {
            return fail("send: " + err);
        }
    }
    return true;
}

bool ScriptedClient::sendPacket(const void* bytes, int length) {
    unsigned char prefix[4];
    // The prefix counts only the bytes after it: a 20-byte frame goes out as 00 00 00 14 and then
    // the frame, 24 bytes in all. A length of zero or less sends the prefix alone.
    storeBE32(static_cast<uint32_t>(length), prefix);
    std::vector<unsigned char> all(prefix, prefix + 4);
    if (length > 0)
        all.insert(all.end(), static_cast<const unsigned char*>(bytes),
                   static_cast<const unsigned char*>(bytes) + length);
    return sendRaw(all.data(), all.size());
}

bool ScriptedClient::sendConnectFrame() {
    unsigned char header[HEADER_SIZE] = {0xFC, 0xFD, 0xFE, 0xFF};
    // Byte 17 is the connect flag. The size fields stay zero, as no payload follows.
    header[17] = 1;
    return sendPacket(header, HEADER_SIZE);
}

bool ScriptedClient::sendFrame(const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> frame(HEADER_SIZE, 0);
    frame[0] = 0xFC;
    frame[1] = 0xFD;
    frame[2] = 0xFE;
    frame[3] = 0xFF;
    uint32_t n = static_cast<uint32_t>(payload.size());
    // Bytes 9 to 12 hold the raw payload size, low byte first: 300 bytes give 2C 01 00 00. Byte 4
    // stays 0, which marks the payload as not imploded.
    for (int i = 0; i < 4; ++i) frame[9 + i] = static_cast<unsigned char>(n >> (8 * i));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return sendPacket(frame.data(), static_cast<int>(frame.size()));
}

bool ScriptedClient::splitFrame(const unsigned char* frame, size_t length) {
    ++framesReceived_;
    // An empty frame is accepted and still counted, but yields no messages; 1 to 19 bytes cannot
    // hold a header and give false without setting a reason.
    if (length < HEADER_SIZE) return length == 0;
    uint32_t packed = loadLE32(frame + 5);
    uint32_t raw = loadLE32(frame + 9);
    const unsigned char* p = frame + HEADER_SIZE;
    // Byte 4 tells an imploded payload. Then the size at byte 5 says how much of the frame to read
    // and the size at byte 9 how much comes out; a raw payload uses only the latter.
    if (frame[4] == 1) {
        if (packed + HEADER_SIZE > length) return fail("frame shorter than its packed size");
        PacketCompressor expander;
        p = expander.decompress(frame + HEADER_SIZE, loadLE32(frame + 13), static_cast<int>(packed),
                                static_cast<int>(raw));
        if (!p) return fail("imploded frame does not expand");
        ++implodedFrames_;
        // The split happens while the expander is still alive; splitPayload copies each message,
        // so nothing refers to the expanded bytes afterwards.
        return splitPayload(p, raw);
    }
    if (raw + HEADER_SIZE > length) return fail("frame shorter than its raw size");
    return splitPayload(p, raw);
}

namespace {

// Field layouts of the server-to-client messages the scripted client can split: i int,
// b byte, s string, I int array. A type without a layout takes the rest of its payload.
std::map<int, std::string>& layouts() {
    // One table serves the whole process and is built at first use. It has no lock, so setLayout
    // should not run while another thread splits messages.
    static std::map<int, std::string> table = {
        {24, "isssssssssssiiiiiiiiii"},  // MAP_LINK
        {29, "iiisi"},                   // MAP_START
        {30, "ibiib"},                   // MAP_TILE
        {31, "iii"},                     // MAP_COMPLETE
        {32, "iiiii"},                   // MAP_TILE_UPDATE
        {54, "iiiibiib"},                // MAP_CELL_CHANGE
        {58, "iiiis"},                   // MAP_NPC
        {170, "iii"},                    // ENTER_GAME
        {38, "sssss"},                   // SERVER_INFO
        {68, "I"},                       // CLASS_DEFAULTS
        {78, "ssssss"},                  // MESSAGE_BOX
        {106, ""},                       // PONG
        {107, ""},                       // HEARTBEAT
        {122, "iis"},                    // TEXT_LINE
        {136, "i"},                      // LOADING_GAME_DATA
        {137, "siiiiiiiiiiiiiiiiiii"},   // SKILL_RECORD
        {175, "i"},                      // VERSION_CHECK
        {179, "i"},                      // DISCONNECT
        {181, "is"},                     // SERVER_TEXT
    };
    return table;
}

// Bytes of the message at p (type byte included), or 0 when its fields run past the end.
size_t messageSize(const unsigned char* p, size_t left) {
    auto it = layouts().find(p[0]);
    // Without a layout the end of the message is unknown, so it swallows whatever follows it in
    // the frame. Teach the type with setLayout when the server packs other messages behind it.
    if (it == layouts().end()) return left;
    size_t at = 1;
    for (char f : it->second) {
        if (f == 'b') {
            if (at + 1 > left) return 0;
            at += 1;
            continue;
        }
        if (at + 4 > left) return 0;
        uint32_t n = loadLE32(p + at);
        at += 4;
        if (f == 's') {
            // A string's length includes its closing zero. For type 181, an int and the text "Hi"
            // take 1 + 4 + 4 + 3 = 12 bytes. Comparing with what is left, rather than adding
            // first, keeps a huge length from wrapping.
            if (n > left - at) return 0;
            at += n;
        } else if (f == 'I') {
            // The limit of 1000 elements is checked first, so that n * 4 cannot overflow.
            if (n > 1000 || n * 4 > left - at) return 0;
            at += n * 4;
        }
    }
    return at;
}

}  // namespace

void ScriptedClient::setLayout(int type, const std::string& fields) {
    // The change replaces any earlier layout of this type for all clients and lasts until the
    // process ends or it is set again.
    layouts()[type] = fields;
}

bool ScriptedClient::splitPayload(const unsigned char* p, size_t raw) {
    size_t at = 0;
    while (at < raw) {
        size_t n = messageSize(p + at, raw - at);
        // Zero means the fields overrun the payload, and no later message start can be found.
        // Messages already split from this frame stay in the inbox.
        if (n == 0) {
            return fail("message of type " + std::to_string(p[at]) + " at " + std::to_string(at) +
                        " runs past its frame of " + std::to_string(raw) + " bytes");
        }
        ScriptedMsg m;
        m.type = p[at];
        m.bytes.assign(p + at, p + at + n);
        at += n;
        if (m.type == HEARTBEAT) {
            ++heartbeatsSeen_;
            if (options_.answerHeartbeats) {
                // Heartbeats arrive on the connect-back, but the reply goes out on the line. Only
                // a reply that was sent is counted.
                if (line_.valid() && sendType(HEARTBEAT_REPLY)) ++heartbeatsAnswered_;
                // With answering on, a heartbeat stays out of the inbox even if the reply failed,
                // so waitFor() and waitAll() will not find one.
                continue;
            }
        }
        inbox_.push_back(std::move(m));
    }
    return true;
}

bool ScriptedClient::pump() {
    if (!back_.valid() || backClosed_) return false;
    unsigned char buf[8192];
    for (;;) {
        size_t done = 0;
        std::string err;
        net::IoStatus st = back_.receiveSome(buf, sizeof buf, done, err);
        if (st == net::IoStatus::Done) {
            incoming_.insert(incoming_.end(), buf, buf + done);
            continue;
        }
        // A close or failure ends the reading, but complete frames already in incoming_ are still
        // split below.
        if (st != net::IoStatus::WouldBlock) backClosed_ = true;
        break;
    }
    size_t at = 0;
    while (incoming_.size() - at >= 4) {
        uint32_t len = loadLE32(incoming_.data() + at);
        // The length is checked before its bytes are awaited; after a bad one the frame borders
        // are lost, so the connection counts as closed.
        if (len > MAX_FRAME) {
            backClosed_ = true;
            fail("frame length out of range");
            break;
        }
        // A partly received frame stays in incoming_ for the next pump. With a prefix of 21, for
        // example, 25 bytes must be there before the frame is split.
        if (incoming_.size() - at - 4 < len) break;
        // The result is not used: a frame that cannot be split leaves its reason in lastError_,
        // and reading goes on with the next frame.
        splitFrame(incoming_.data() + at + 4, len);
        at += 4 + len;
    }
    incoming_.erase(incoming_.begin(), incoming_.begin() + at);
    return !backClosed_;
}

bool ScriptedClient::next(ScriptedMsg& out, int timeoutMs) {
    uint32_t start = realNowMs();
    for (;;) {
        pump();
        // The inbox is checked before the closed state, so messages that came just before a close
        // are still handed out.
        if (!inbox_.empty()) {
            out = std::move(inbox_.front());
            inbox_.pop_front();
            return true;
        }
        int left = timeoutMs - tickDiff(realNowMs(), start);
        if (left <= 0 || backClosed_ || !back_.valid()) return false;
        waitReadable(back_.fd(), left < 20 ? left : 20);
    }
}

bool ScriptedClient::waitFor(int type, ScriptedMsg& out, int timeoutMs) {
    uint32_t start = realNowMs();
    // Messages before this index were already compared; new ones are added at the back, so each is
    // looked at once per call.
    size_t seen = 0;
    for (;;) {
        pump();
        for (; seen < inbox_.size(); ++seen) {
            if (inbox_[seen].type == type) {
                out = std::move(inbox_[seen]);
                inbox_.erase(inbox_.begin() + static_cast<long>(seen));
                return true;
            }
        }
        int left = timeoutMs - tickDiff(realNowMs(), start);
        if (left <= 0 || backClosed_ || !back_.valid()) return false;
        waitReadable(back_.fd(), left < 20 ? left : 20);
    }
}

int ScriptedClient::countInInbox(int type) const {
    int n = 0;
    for (const ScriptedMsg& m : inbox_) n += m.type == type;
    return n;
}

bool ScriptedClient::lineClosedByServer(int timeoutMs) {
    // A line that was never opened, or that we closed ourselves, also counts as closed.
    if (!line_.valid()) return true;
    uint32_t start = realNowMs();
    for (;;) {
        unsigned char buf[256];
        size_t done = 0;
        std::string err;
        // Whatever the server sends on this line is read and dropped, since the close shows up
        // only after the data ahead of it.
        net::IoStatus st = line_.receiveSome(buf, sizeof buf, done, err);
        if (st == net::IoStatus::Closed || st == net::IoStatus::Failed) return true;
        int left = timeoutMs - tickDiff(realNowMs(), start);
        if (left <= 0) return false;
        if (st == net::IoStatus::WouldBlock) waitReadable(line_.fd(), left < 20 ? left : 20);
    }
}

bool ScriptedClient::connectBackClosed(int timeoutMs) {
    if (!back_.valid()) return true;
    uint32_t start = realNowMs();
    for (;;) {
        // Messages read while waiting for the close land in the inbox and can still be fetched
        // afterwards.
        if (!pump()) return true;
        int left = timeoutMs - tickDiff(realNowMs(), start);
        if (left <= 0) return false;
        waitReadable(back_.fd(), left < 20 ? left : 20);
    }
}

int testPortBase() {
    // 10000..29990 in steps of 10, spread by process id; below the ephemeral range, so that
    // no outgoing connection holds a port a test wants to listen on.
    return 10000 + static_cast<int>(getpid() % 2000) * 10;
}

std::string testClientAddress(int index) {
    int n = index + 2;
    return "127.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + (n / 250 > 0 ? 1 : 0));
}

void pushTestInt(std::vector<unsigned char>& out, int value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void pushTestString(std::vector<unsigned char>& out, const std::string& text) {
    // The length counts the closing zero: "Hi" becomes 03 00 00 00 48 69 00, the form
    // messageSize() expects.
    pushTestInt(out, static_cast<int>(text.size()) + 1);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

int readTestInt(const std::vector<unsigned char>& bytes, size_t offset) {
    // An offset too near the end reads as 0, which looks the same as a stored 0. In
    // ScriptedMsg::bytes the first field is at offset 1, after the type byte.
    if (offset + 4 > bytes.size()) return 0;
    return static_cast<int>(loadLE32(bytes.data() + offset));
}

namespace {
uint64_t realNowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec / 1000);
}
}  // namespace

bool ScriptedCrowd::open(int count, const ScriptedClient::Options& base, int first) {
    for (int i = 0; i < count; ++i) {
        ScriptedClient::Options o = base;
        o.address = testClientAddress(first + i);
        auto c = std::make_unique<ScriptedClient>(o);
        openedAtUs_.push_back(realNowUs());
        if (!c->open()) return false;
        clients_.push_back(std::move(c));
    }
    return true;
}

void ScriptedCrowd::pump(int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(clients_.size());
    for (auto& c : clients_) {
        // A client is watched on its listener until the connect-back is accepted, and on the
        // connect-back from then on.
        int fd = c->connectedBack() ? c->connectBackFd() : c->listenFd();
        if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
    }
    std::string err;
    if (fds.empty() || net::pollWait(fds, timeoutMs, err) <= 0) return;
    size_t k = 0;
    for (auto& c : clients_) {
        int fd = c->connectedBack() ? c->connectBackFd() : c->listenFd();
        if (fd < 0) continue;
        // The poll results have no entry for clients skipped above, so k advances only for those
        // with a descriptor. Both loops must use the same test, or results would go to the wrong
        // client.
        bool ready = fds[k++].revents != 0;
        if (!ready) continue;
        if (!c->connectedBack()) {
            c->acceptConnectBack(0);
        } else {
            c->pump();
        }
    }
}

int ScriptedCrowd::waitAll(int type, int timeoutMs, std::vector<double>* arrivedMs) {
    std::vector<bool> got(clients_.size(), false);
    if (arrivedMs) arrivedMs->assign(clients_.size(), -1);
    int count = 0;
    uint64_t until = realNowUs() + static_cast<uint64_t>(timeoutMs) * 1000u;
    // The deadline is tested before any inbox is searched, so a time-out of 0 returns 0 even when
    // messages are waiting.
    while (count < static_cast<int>(clients_.size()) && realNowUs() < until) {
        pump(10);
        for (size_t i = 0; i < clients_.size(); ++i) {
            if (got[i]) continue;
            auto& inbox = clients_[i]->inbox();
            for (auto it = inbox.begin(); it != inbox.end(); ++it) {
                if (it->type != type) continue;
                // One message is taken per client and later ones of the type stay. Erasing
                // invalidates the iterator, so the loop must be left at once.
                inbox.erase(it);
                got[i] = true;
                ++count;
                // The time is taken when the message is found, not when it reached the socket:
                // 12500 microseconds after the opening stamp gives 12.5.
                if (arrivedMs) (*arrivedMs)[i] = static_cast<double>(realNowUs() - openedAtUs_[i]) / 1000.0;
                break;
            }
        }
    }
    return count;
}
