/*
 * Runs the receiving side as a loop of turns on one thread. A turn of runOnce erases the lines
 * queued for closing, applies the idle rule, reports what was erased, waits on the epoll set,
 * accepts, and then gives ready lines a share of reading. Bytes go from the socket through
 * readBuffer_ into the line's PacketFramer, and whole packets go from there to the sink. Closing
 * is deferred: closeLine just records an id and signals the wake descriptor, so a Line stays in
 * place while it is being read. linesMutex_ is not recursive, and sink callbacks run with it
 * released.
 */
#include "server/net/QEL_Socket.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/ByteOrder.h"

namespace {

// Lines a line's bytes can cause.
DiagGate framingLines;
// Keys of the epoll set: the wake descriptor, the listener, then line ids from LINE_KEY_BASE.
constexpr uint64_t WAKE_KEY = 0;
constexpr uint64_t LISTENER_KEY = 1;
// Line ids start at 1, so the first line has key 3; runOnce subtracts the base to get the id back.
constexpr uint64_t LINE_KEY_BASE = 2;
constexpr int EVENTS_PER_WAIT = 256;
constexpr int ACCEPTS_PER_TURN = 64;

int openSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}
}  // namespace

void PacketFramer::append(const unsigned char* bytes, size_t n) {
    // Consumed bytes stay in front of head_ until dropping them is cheap. With everything
    // consumed, a clear moves nothing; otherwise the front is erased once it exceeds 4096 bytes
    // and half the buffer, so fewer bytes are moved than are dropped. With head_ at 5000 and 9000
    // bytes held, 4000 move.
    if (head_ > 0 && head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ > 4096 && head_ * 2 > buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(head_));
        head_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + n);
}

PacketFramer::Outcome PacketFramer::take(int maxPackets, const Deliver& deliver) {
    int handed = 0;
    while (buffer_.size() - head_ >= 4) {
        // Checked before the next length is read, so Budget can also be returned when what follows
        // is an unfinished packet. The next turn then finds it incomplete and goes on to the
        // socket.
        if (handed >= maxPackets) return Outcome::Budget;
        const unsigned char* p = buffer_.data() + head_;
        int32_t length = static_cast<int32_t>(loadBE32(p));
        // A prefix with its top bit set turns negative in the cast and is refused here, before the
        // conversion to size_t below could make it huge.
        if (length < 0 || length > MAX_PACKET) {
            framingLines.out("Got Bad Messages from Size \n");
            buffer_.clear();
            head_ = 0;
            return Outcome::Close;
        }
        // The packet is incomplete: head_ still points at its prefix, so the next call starts
        // again from the length once more bytes are in.
        if (buffer_.size() - head_ - 4 < static_cast<size_t>(length)) break;
        const unsigned char* packet = p + 4;
        head_ += 4 + static_cast<size_t>(length);
        if (length < FrameHeader::SIZE) {
            // Control texts end at their first zero byte, looked for inside the packet only.
            size_t textLength = strnlen(reinterpret_cast<const char*>(packet), static_cast<size_t>(length));
            std::string text(reinterpret_cast<const char*>(packet), textLength);
            if (text == "Are You Alive") {
                errorCount = 0;
                // Skips the handed count, so keep-alives use up none of the line's packet budget.
                continue;
            }
            if (text == "AliveDead") {
                framingLines.out("Got AliveDead message \n");
                buffer_.clear();
                head_ = 0;
                return Outcome::Close;
            }
        } else if (packet[FrameHeader::CONNECT] == 1) {
            // Exempts the line from the idle rule in closeIdleLines.
            sawConnect = true;
        }
        if (length > 0 && errorCount < ERROR_LIMIT) {
            // The pointer leads into buffer_ and holds just for this call, since a later append
            // may move or clear the bytes. An empty packet (length 0) is not handed on, but it
            // does reset the error count below.
            deliver(packet, length);
            ++handed;
        }
        errorCount = 0;
    }
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    }
    return Outcome::Drained;
}

QEL_Socket::QEL_Socket() : readBuffer_(8192) {
    spareFd_ = openSpare();
}

// Lines still open here are dropped without a lineClosed report to the sink.
QEL_Socket::~QEL_Socket() {
    std::lock_guard<std::mutex> lock(linesMutex_);
    lines_.clear();
    closing_.clear();
    if (spareFd_ >= 0) ::close(spareFd_);
}

bool QEL_Socket::open(const std::string& address, int port, std::string& error) {
    net::Ipv4 a;
    if (!net::Ipv4::parse(address, a)) {
        error = "not an IPv4 address: " + address;
        return false;
    }
    if (!wake_.valid()) {
        error = "no wake descriptor";
        return false;
    }
    if (!poller_.valid()) {
        error = "no poll set";
        return false;
    }
    // A deep backlog: many clients may connect in the same moment.
    if (!listener_.listen(a, port, 1024, error)) return false;
    if (!poller_.add(wake_.fd(), net::Poller::READABLE, WAKE_KEY, error) ||
        !poller_.add(listener_.fd(), net::Poller::READABLE, LISTENER_KEY, error)) {
        listener_.close();
        return false;
    }
    return true;
}

int QEL_Socket::openPipe(int fd, std::string& error) {
    if (!wake_.valid() || !poller_.valid()) {
        error = "no wake descriptor or poll set";
        return -1;
    }
    // Works on a duplicate, so the caller keeps its own descriptor and must close it itself. Both
    // share one open file description, so the non-blocking mode set below applies to the caller's
    // as well.
    net::TcpSocket s(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!s.valid()) {
        error = net::errorText(errno);
        return -1;
    }
    if (!s.setNonBlocking(true, error) || !poller_.add(wake_.fd(), net::Poller::READABLE, WAKE_KEY, error))
        return -1;
    net::Ipv4 peer;
    net::Ipv4::parse("127.0.0.1", peer);
    auto line = std::make_unique<Line>();
    line->socket = std::move(s);
    line->peerText = peer.text();
    line->clientId = peer.asClientId();
    line->acceptedAt = tickCount();
    std::lock_guard<std::mutex> lock(linesMutex_);
    const int lineId = ++lastLineId_;
    if (!poller_.add(line->socket.fd(), net::Poller::READABLE, LINE_KEY_BASE + static_cast<uint64_t>(lineId),
                     error))
        return -1;
    ++linesPerAddress_[line->clientId];
    // No entry is made in acceptOrder_, so the idle rule does not reach the pipe line.
    lines_[lineId] = std::move(line);
    return lineId;
}

void QEL_Socket::setMaxLines(int n) {
    std::lock_guard<std::mutex> lock(linesMutex_);
    limits_.maxLines = n;
}

// The line caps apply from the next accept, which reads limits_ directly; the per-turn values and
// the idle time apply once closeQueued copies them into turn_. Lines already open beyond a lowered
// cap are kept.
void QEL_Socket::setLimits(const Limits& limits) {
    std::lock_guard<std::mutex> lock(linesMutex_);
    limits_ = limits;
}

int QEL_Socket::closeLine(int lineId) {
    {
        std::lock_guard<std::mutex> lock(linesMutex_);
        // An id that is unknown or already gone does no harm: closeQueued finds no line for it and
        // drops it.
        closing_.insert(lineId);
    }
    wake_.signal();
    return 0;
}

bool QEL_Socket::hasLine(int lineId) {
    std::lock_guard<std::mutex> lock(linesMutex_);
    return lines_.count(lineId) != 0;
}

int QEL_Socket::lineCount() {
    std::lock_guard<std::mutex> lock(linesMutex_);
    return static_cast<int>(lines_.size());
}

// Lines mutex held.
void QEL_Socket::eraseLine(std::map<int, std::unique_ptr<Line>>::iterator it) {
    Line& line = *it->second;
    // The descriptor leaves the epoll set while it is still open; erasing the map entry at the end
    // destroys the Line and its socket. Its id and client are saved in closed_ before that, for
    // reportClosed.
    poller_.remove(line.socket.fd());
    auto count = linesPerAddress_.find(line.clientId);
    if (count != linesPerAddress_.end() && --count->second <= 0) linesPerAddress_.erase(count);
    closed_.emplace_back(it->first, line.clientId);
    lines_.erase(it);
}

void QEL_Socket::reportClosed() {
    std::vector<std::pair<int, unsigned>> closed;
    // Swapped out first, so a callback works beside a fresh list, and it may call closeLine,
    // hasLine or lineCount because no lock is held.
    closed.swap(closed_);
    if (!sink_) return;
    for (const auto& [lineId, clientId] : closed) sink_->lineClosed(lineId, clientId);
}

void QEL_Socket::closeQueued() {
    std::lock_guard<std::mutex> lock(linesMutex_);
    // One copy per turn lets the read thread use these limits without the lock, and a change by
    // setLimits cannot split a turn.
    turn_ = limits_;
    for (int id : closing_) {
        auto it = lines_.find(id);
        if (it != lines_.end()) eraseLine(it);
    }
    closing_.clear();
}

void QEL_Socket::closeIdleLines(uint32_t now) {
    if (turn_.idleLineMs <= 0) {
        // Lines accepted while the rule is off are forgotten here, so turning it on later affects
        // just the lines accepted afterwards.
        acceptOrder_.clear();
        return;
    }
    // Oldest first: the walk stops at the first line still within its time.
    while (!acceptOrder_.empty()) {
        auto [at, id] = acceptOrder_.front();
        // The signed difference survives the wrap of the millisecond counter: accepted at
        // 0xFFFFFF00 and checked at 0x00000100 gives 512 ms.
        if (static_cast<int32_t>(now - at) < turn_.idleLineMs) break;
        acceptOrder_.pop_front();
        std::lock_guard<std::mutex> lock(linesMutex_);
        auto it = lines_.find(id);
        // The entry is already popped, so a line is judged once: gone or connected by now, it
        // leaves the walk for good.
        if (it == lines_.end() || it->second->framer.sawConnect) continue;
        if (idleGate_.allow(now))
            diagOut("Line %d from %s sent no connect frame in %d ms; closed\n", id,
                    it->second->peerText.c_str(), turn_.idleLineMs);
        eraseLine(it);
    }
}

void QEL_Socket::setAccepting(bool on) {
    if (accepting_ == on) return;
    accepting_ = on;
    std::string err;
    // With an interest of 0 the listener stays in the set but reports no readable state, and new
    // connections wait in its backlog.
    poller_.modify(listener_.fd(), on ? net::Poller::READABLE : 0, LISTENER_KEY, err);
}

bool QEL_Socket::runOnce(int timeoutMs) {
    closeQueued();
    const uint32_t start = tickCount();
    closeIdleLines(start);
    reportClosed();
    if (!accepting_ && static_cast<int32_t>(start - acceptResumeAt_) >= 0) setAccepting(true);

    // The wait is cut to the nearest deadline. With timeoutMs -1, idleLineMs 5000 and the oldest
    // line accepted 4200 ms ago, it becomes 800; packets left over make it 0.
    int wait = timeoutMs;
    if (!leftOver_.empty()) wait = 0;
    if (!accepting_) {
        int pause = std::max(0, static_cast<int32_t>(acceptResumeAt_ - start));
        if (wait < 0 || wait > pause) wait = pause;
    }
    if (turn_.idleLineMs > 0 && !acceptOrder_.empty()) {
        int idle = std::max(0, turn_.idleLineMs - static_cast<int32_t>(start - acceptOrder_.front().first));
        if (wait < 0 || wait > idle) wait = idle;
    }
    std::string err;
    int n = poller_.wait(events_, EVENTS_PER_WAIT, wait, err);
    if (n < 0) {
        diagOut("Server Recp Error = %s\n", err.c_str());
        return false;
    }
    // The lines left over from the last turn go first, then the ready ones; each gets one share.
    std::vector<int> turn;
    // Taken after the wait has succeeded, so a failed wait keeps the left-over lines. The loop
    // below refills leftOver_ for the next turn.
    turn.swap(leftOver_);
    bool acceptNow = false;
    for (const net::Poller::Event& e : events_) {
        if (e.key == WAKE_KEY) {
            wake_.drain();
        } else if (e.key == LISTENER_KEY) {
            acceptNow = true;
        } else {
            int id = static_cast<int>(e.key - LINE_KEY_BASE);
            // A line that is both left over and ready is listed once, or it would get two shares.
            if (std::find(turn.begin(), turn.end(), id) == turn.end()) turn.push_back(id);
        }
    }
    // The clock is read again because the wait may have been long, and a new line's idle time must
    // start now.
    if (acceptNow && accepting_) acceptWaiting(tickCount());
    for (int id : turn) {
        auto it = lines_.find(id);
        if (it == lines_.end()) continue;
        {
            std::lock_guard<std::mutex> lock(linesMutex_);
            // Nothing more is delivered from a line queued for closing, even by an earlier line's
            // callback in this turn. The lock ends with this block because readLine may call
            // closeLine, which takes it.
            if (closing_.count(id)) continue;
        }
        if (readLine(id, *it->second)) leftOver_.push_back(id);
    }
    return true;
}

void QEL_Socket::refuseWhenOut(int err, uint32_t now) {
    // Out of descriptors: the pending connection stays queued and the listener stays readable,
    // so take it with the spare descriptor, close it, and pause accepting for a moment.
    if (err != EMFILE && err != ENFILE) return;
    if (spareFd_ >= 0) {
        ::close(spareFd_);
        spareFd_ = -1;
        net::TcpSocket s;
        net::Ipv4 peer;
        std::string ignored;
        // Closed before the spare is reopened, so that the freed descriptor is there for it. If
        // the spare could not be reopened, later calls just pause.
        if (listener_.accept(s, peer, ignored) == net::IoStatus::Done) s.close();
        spareFd_ = openSpare();
    }
    acceptResumeAt_ = now + static_cast<uint32_t>(std::max(1, turn_.acceptPauseMs));
    setAccepting(false);
}

void QEL_Socket::acceptWaiting(uint32_t now) {
    // A bounded number per turn, so that a burst of connections cannot starve the lines.
    for (int i = 0; i < ACCEPTS_PER_TURN; ++i) {
        net::TcpSocket s;
        net::Ipv4 peer;
        std::string err;
        net::IoStatus st = listener_.accept(s, peer, err);
        if (st == net::IoStatus::WouldBlock) return;
        if (st != net::IoStatus::Done) {
            if (acceptErrorGate_.allow(now)) diagOut("Server Recp Error = %s\n", err.c_str());
            refuseWhenOut(listener_.lastErrno(), now);
            return;
        }
        const unsigned id = peer.asClientId();
        std::lock_guard<std::mutex> lock(linesMutex_);
        // Lines queued for closing still count until the next turn erases them. A refused
        // connection is accepted and then closed, which takes it out of the backlog.
        if (static_cast<int>(lines_.size()) >= limits_.maxLines) {
            if (tooManyGate_.allow(now))
                diagOut("Too Many Lines Open [%d], Refusing %s\n", limits_.maxLines, peer.text().c_str());
            continue;  // s closes here
        }
        auto perAddress = linesPerAddress_.find(id);
        if (limits_.maxLinesPerAddress > 0 && perAddress != linesPerAddress_.end() &&
            perAddress->second >= limits_.maxLinesPerAddress) {
            if (perAddressGate_.allow(now))
                diagOut("Too Many Lines Open from %s [%d], Refusing\n", peer.text().c_str(),
                        limits_.maxLinesPerAddress);
            continue;
        }
        auto line = std::make_unique<Line>();
        line->socket = std::move(s);
        line->peerText = peer.text();
        line->clientId = id;
        line->acceptedAt = now;
        const int lineId = ++lastLineId_;
        std::string pollError;
        // Registered before the counts and the map change, so a failure here needs no undoing: the
        // Line closes its socket as it goes out of scope.
        if (!poller_.add(line->socket.fd(), net::Poller::READABLE,
                         LINE_KEY_BASE + static_cast<uint64_t>(lineId), pollError)) {
            if (acceptErrorGate_.allow(now)) diagOut("Server Recp Error = %s\n", pollError.c_str());
            continue;
        }
        ++linesPerAddress_[id];
        lines_[lineId] = std::move(line);
        // Appended in order of acceptance, which closeIdleLines and the wait in runOnce rely on
        // when they look at the front alone.
        acceptOrder_.emplace_back(now, lineId);
    }
}

bool QEL_Socket::readLine(int lineId, Line& line) {
    if (line.framer.errorCount > ERROR_LIMIT) return false;
    // Packets left over from the last turn go first; the socket is read only when they are out.
    if (line.framer.buffered() >= 4 && takePackets(lineId, line)) return true;
    // Between 4 bytes and the 8192 of readBuffer_: a bytesPerTurn of 100000 reads at most 8192,
    // and 0 still reads up to 4.
    size_t room = std::min(readBuffer_.size(), static_cast<size_t>(std::max(turn_.bytesPerTurn, 4)));
    size_t done = 0;
    std::string err;
    net::IoStatus st = line.socket.receiveSome(readBuffer_.data(), room, done, err);
    if (st == net::IoStatus::WouldBlock) return false;
    if (st == net::IoStatus::Done) {
        line.framer.append(readBuffer_.data(), done);
        return takePackets(lineId, line);
    }
    // The peer closed or reset the line, or the read failed.
    if (++line.framer.errorCount > ERROR_LIMIT) {
        framingLines.out("Socket Read Error Cnt > 30 Closing Client %d\n", lineId);
        line.framer.errorCount = 0;
        closeLine(lineId);
    }
    return false;
}

// Calls the sink on the read thread with linesMutex_ free, so a callback may close this line or
// another. Without a sink, packets are consumed and dropped.
bool QEL_Socket::takePackets(int lineId, Line& line) {
    PacketFramer::Outcome out = line.framer.take(turn_.packetsPerTurn, [&](const unsigned char* p, int n) {
        if (sink_) sink_->deliver(lineId, line.clientId, line.peerText.c_str(), p, n);
    });
    if (out == PacketFramer::Outcome::Close) {
        closeLine(lineId);
        return false;
    }
    return out == PacketFramer::Outcome::Budget;
}
