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
    : port_(port), queueBound_(queueBound), pump_(pump) {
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
    : socket_(std::move(connected)),
      connectStarted_(1),
      port_(0),
      queueBound_(queueBound),
      pump_(pump),
      adopted_(true) {
    std::string err;
    if (!socket_.valid())
        diagOut("Create Socket Error[no descriptor]\n");
    else if (!socket_.setNonBlocking(true, err))
        diagOut("Set Opt Error[%s]\n", err.c_str());
}

QEL_SOCK_ServerComm::~QEL_SOCK_ServerComm() {
    if (pump_) pump_->forget(this);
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
            connected_ = 1;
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
    if (failed_.exchange(1)) return;
    connectBackLines.out("Connect-back to Client %d[%s] dropped: %s\n", clientId_, address_.c_str(), why);
    if (deadFlag_) deadFlag_->store(1);
}

bool QEL_SOCK_ServerComm::writeQueued() {
    while (queueHead_ < queue_.size()) {
        size_t done = 0;
        std::string err;
        net::IoStatus st =
            socket_.sendSome(queue_.data() + queueHead_, queue_.size() - queueHead_, done, err);
        if (st == net::IoStatus::Done) {
            queueHead_ += done;
        } else if (st == net::IoStatus::WouldBlock) {
            break;
        } else {
            markFailed(err.c_str());
            queue_.clear();
            queueHead_ = 0;
            return false;
        }
    }
    if (queueHead_ == queue_.size()) {
        queue_.clear();
        queueHead_ = 0;
    } else if (queueHead_ > 64 * 1024) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(queueHead_));
        queueHead_ = 0;
    }
    return true;
}

int QEL_SOCK_ServerComm::send(const unsigned char* bytes, int length, int) {
    if (!bytes || length < 0) return -99;
    bool wake = false;
    int result;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!connected_ || failed_.load()) return -99;
        size_t waiting = queue_.size() - queueHead_;
        if (waiting + 4 + static_cast<size_t>(length) > queueBound_) {
            markFailed("the client does not read its packets");
            queue_.clear();
            queueHead_ = 0;
            return -99;
        }
        unsigned char prefix[4];
        storeLE32(static_cast<uint32_t>(length), prefix);
        queue_.insert(queue_.end(), prefix, prefix + 4);
        queue_.insert(queue_.end(), bytes, bytes + length);
        sentCount_ += 4 + length;
        if (!writeQueued()) return -99;
        if (queueHead_ < queue_.size() && !registered_ && pump_) {
            registered_ = true;
            wake = true;
        }
        result = sentCount_;
    }
    // Outside the lock: the pump takes its own lock before a connection's.
    if (wake) pump_->wantWrite(this);
    return result;
}

bool QEL_SOCK_ServerComm::drain() {
    std::lock_guard<std::mutex> lock(m_);
    writeQueued();
    bool more = queueHead_ < queue_.size();
    if (!more) registered_ = false;
    return more;
}

int QEL_SOCK_ServerComm::sentBytes() {
    std::lock_guard<std::mutex> lock(m_);
    return sentCount_;
}

void QEL_SOCK_ServerComm::setSentBytes(int n) {
    std::lock_guard<std::mutex> lock(m_);
    sentCount_ = n;
}

size_t QEL_SOCK_ServerComm::queuedBytes() {
    std::lock_guard<std::mutex> lock(m_);
    return queue_.size() - queueHead_;
}
