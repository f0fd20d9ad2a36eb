#include "server/net/QEL_SOCK_ServerComm.h"

#include <cstring>

#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/ByteOrder.h"
#include "server/net/CommPump.h"

namespace {
// A client that does not take its connect-back.
DiagGate connectBackLines;
}  // namespace

QEL_SOCK_ServerComm::QEL_SOCK_ServerComm(int port, size_t queueBound, int sendBufferBytes, CommPump* pump)
    : pump_(pump), queueBound_(queueBound), port_(port) {
    std::string err;
    if (!socket_.create(err)) {
        diagOut("Create Socket Error[%s]\n", err.c_str());
        return;
    }
    if (!socket_.setKeepAlive(true, err)) diagOut("Set KeepAlive Error[%s]\n", err.c_str());
    if (!socket_.setNoDelay(true, err)) diagOut("Set Opt Error[%s]\n", err.c_str());
    if (sendBufferBytes > 0 && !socket_.setSendBuffer(sendBufferBytes, err))
        diagOut("Set BUF Opt Error[%s]\n", err.c_str());
    // Non-blocking for good: connects are stepped and sends must never wait.
    if (!socket_.setNonBlocking(true, err)) diagOut("Set Opt Error[%s]\n", err.c_str());
}

QEL_SOCK_ServerComm::QEL_SOCK_ServerComm(net::TcpSocket connected, size_t queueBound, CommPump* pump)
    : pump_(pump),
      queueBound_(queueBound),
      socket_(std::move(connected)),
      connectStarted_(1),
      port_(0),
      adopted_(true) {
    std::string err;
    if (!socket_.valid())
        diagOut("Create Socket Error[no descriptor]\n");
    else if (!socket_.setNonBlocking(true, err))
        diagOut("Set Opt Error[%s]\n", err.c_str());
}

QEL_SOCK_ServerComm::~QEL_SOCK_ServerComm() {
    // After forget no hand-over reaches this connection any more; what the world thread staged
    // for it is now this thread's.
    if (pump_) pump_->forget(this);
    // What the last pass queued or staged still goes out as far as the socket takes it at once,
    // as it would have when written at the send.
    {
        std::lock_guard<std::mutex> lock(m_);
        moveStaged();
        if (connected_ && !failed_.load() && waitingBytes() > 0) writeQueued();
    }
    std::string err;
    if (connected_ && !adopted_ && !socket_.shutdownAndClose(err)) diagOut("Close Error[%s]\n", err.c_str());
    socket_.close();
}

int QEL_SOCK_ServerComm::connectStep(int) {
    if (connected_) return -1;
    std::string err;
    if (!socket_.valid()) {
        err = "no socket";
    } else if (connectStarted_) {
        net::IoStatus st = socket_.connectResult(err);
        if (st == net::IoStatus::Done) {
            std::lock_guard<std::mutex> lock(m_);
            connected_ = true;
            return 0;
        }
    } else {
        net::Ipv4 address;
        if (!net::Ipv4::parse(address_, address)) {
            err = "not an IPv4 address";
        } else {
            net::IoStatus st = socket_.startConnect(address, port_, err);
            if (st != net::IoStatus::Failed) {
                connectStarted_ = 1;
                return -1;
            }
        }
    }
    connectBackLines.out("Connect to Client %d[%s] Error[%s]\n", clientId_, address_.c_str(), err.c_str());
    return -1;
}

void QEL_SOCK_ServerComm::markFailed(const char* why) {
    if (failed_.exchange(true)) return;
    connectBackLines.out("Connect-back to Client %d[%s] dropped: %s\n", clientId_, address_.c_str(), why);
    if (deadFlag_) deadFlag_->store(1);
}

void QEL_SOCK_ServerComm::takeQueued() {
    if (queue_.empty()) return;
    if (outHead_ == out_.size()) {
        out_.clear();
        outHead_ = 0;
        out_.swap(queue_);
        return;
    }
    if (outHead_ > 64 * 1024) {
        out_.erase(out_.begin(), out_.begin() + static_cast<long>(outHead_));
        outHead_ = 0;
    }
    out_.insert(out_.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

bool QEL_SOCK_ServerComm::writeOut() {
    while (outHead_ < out_.size()) {
        size_t done = 0;
        net::IoStatus st =
            socket_.sendSome(out_.data() + outHead_, out_.size() - outHead_, done, writeError_);
        if (st == net::IoStatus::Done)
            outHead_ += done;
        else if (st == net::IoStatus::WouldBlock)
            break;
        else
            return false;
    }
    return true;
}

void QEL_SOCK_ServerComm::afterWrite(bool ok) {
    if (!ok) {
        markFailed(writeError_.c_str());
        out_.clear();
        queue_.clear();
        outHead_ = 0;
        return;
    }
    if (outHead_ == out_.size()) {
        out_.clear();
        outHead_ = 0;
    }
}

bool QEL_SOCK_ServerComm::writeQueued() {
    if (writing_) return true;
    takeQueued();
    const bool ok = writeOut();
    afterWrite(ok);
    return ok;
}

namespace {
const char* const NOT_READING = "the client does not read its packets";
// A staging buffer keeps its room between hand-overs up to this; a larger one (a map's cells
// sent in one pass) is let go.
constexpr size_t STAGED_ROOM_KEPT = 256 * 1024;
}  // namespace

int QEL_SOCK_ServerComm::send(const unsigned char* bytes, int length, int) {
    if (!bytes || length < 0) return -99;
    const bool deferring = CommPump::sendsDeferredHere();
    if (deferring && pump_ && pump_->running()) return stage(bytes, length);
    bool wake = false;
    int result;
    {
        std::lock_guard<std::mutex> lock(m_);
        // What this thread staged before goes first (a pump that stopped in the pass).
        if (deferring) moveStaged();
        if (!connected_ || failed_.load()) return -99;
        if (waitingBytes() + 4 + static_cast<size_t>(length) > queueBound_) {
            markFailed(NOT_READING);
            queue_.clear();
            return -99;
        }
        unsigned char prefix[4];
        storeLE32(static_cast<uint32_t>(length), prefix);
        queue_.insert(queue_.end(), prefix, prefix + 4);
        queue_.insert(queue_.end(), bytes, bytes + length);
        result = sentCount_.load(std::memory_order_relaxed) + 4 + length;
        sentCount_.store(result, std::memory_order_relaxed);
        if (!writeQueued()) return -99;
        if (waitingBytes() > 0 && !registered_ && pump_) {
            registered_ = true;
            wake = true;
        }
    }
    // Outside the lock: the pump takes its own lock before a connection's.
    if (wake) pump_->wantWrite(this);
    return result;
}

int QEL_SOCK_ServerComm::stage(const unsigned char* bytes, int length) {
    if (!connected_) return -99;
    if (failed_.load()) {
        staged_.clear();
        return -99;
    }
    const size_t add = 4 + static_cast<size_t>(length);
    if (staged_.size() + add > queueBound_) {
        // The staged bytes alone pass the bound: what waits in the queue only adds to them.
        std::lock_guard<std::mutex> lock(m_);
        markFailed(NOT_READING);
        queue_.clear();
        staged_.clear();
        return -99;
    }
    const bool first = staged_.empty();
    unsigned char prefix[4];
    storeLE32(static_cast<uint32_t>(length), prefix);
    staged_.insert(staged_.end(), prefix, prefix + 4);
    staged_.insert(staged_.end(), bytes, bytes + length);
    const int result = sentCount_.load(std::memory_order_relaxed) + static_cast<int>(staged_.size());
    // Once per connection and hand-over: the hand-over empties staged_.
    if (first) pump_->noteWrite(this);
    return result;
}

void QEL_SOCK_ServerComm::handStaged(bool forPump) {
    if (staged_.empty()) return;
    std::lock_guard<std::mutex> lock(m_);
    moveStaged();
    if (forPump) awaitingPump_.store(true, std::memory_order_relaxed);
}

void QEL_SOCK_ServerComm::moveStaged() {
    if (staged_.empty()) return;
    // Every staged byte was taken by a send.
    sentCount_.store(sentCount_.load(std::memory_order_relaxed) + static_cast<int>(staged_.size()),
                     std::memory_order_relaxed);
    if (!failed_.load()) {
        if (waitingBytes() + staged_.size() > queueBound_) {
            markFailed(NOT_READING);
            queue_.clear();
        } else {
            queue_.insert(queue_.end(), staged_.begin(), staged_.end());
        }
    }
    if (staged_.capacity() > STAGED_ROOM_KEPT)
        std::vector<unsigned char>().swap(staged_);
    else
        staged_.clear();
}

void QEL_SOCK_ServerComm::prefetchQueueEnd() const {
    if (!CommPump::sendsDeferredHere() || staged_.empty()) return;
    const unsigned char* end = staged_.data() + staged_.size();
    __builtin_prefetch(end, 1);
    __builtin_prefetch(end + 63, 1);
}

bool QEL_SOCK_ServerComm::drain() {
    std::unique_lock<std::mutex> lock(m_);
    // A hand-over from here on queues for the next round.
    awaitingPump_.store(false, std::memory_order_relaxed);
    if (connected_ && !failed_.load() && !writing_) {
        takeQueued();
        // The bytes are written without the lock: sends of the world thread meanwhile only
        // queue behind them. The bound still counts out_ at its size when taken.
        outTaken_ = out_.size() - outHead_;
        writing_ = true;
        lock.unlock();
        const bool ok = writeOut();
        lock.lock();
        writing_ = false;
        afterWrite(ok);
    }
    if (failed_.load()) {
        // Marked failed meanwhile (a queue past its bound): nothing of it is written any more.
        out_.clear();
        outHead_ = 0;
        queue_.clear();
    }
    const bool more = waitingBytes() > 0;
    registered_ = more;
    return more;
}

size_t QEL_SOCK_ServerComm::stagedHere() const {
    return CommPump::sendsDeferredHere() ? staged_.size() : 0;
}

int QEL_SOCK_ServerComm::sentBytes() {
    std::lock_guard<std::mutex> lock(m_);
    return sentCount_.load(std::memory_order_relaxed) + static_cast<int>(stagedHere());
}

void QEL_SOCK_ServerComm::setSentBytes(int n) {
    std::lock_guard<std::mutex> lock(m_);
    sentCount_.store(n - static_cast<int>(stagedHere()), std::memory_order_relaxed);
}

size_t QEL_SOCK_ServerComm::queuedBytes() {
    std::lock_guard<std::mutex> lock(m_);
    return waitingBytes() + stagedHere();
}
