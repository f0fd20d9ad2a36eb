#include "server/net/QEL_Socket.h"

#include <cstring>

#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"

QEL_Socket::~QEL_Socket() {
    std::lock_guard<std::mutex> lock(linesMutex_);
    lines_.clear();
    closing_.clear();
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
    // A deeper backlog than the classic 5: many clients may connect in the same moment.
    return listener_.listen(a, port, 128, error);
}

int QEL_Socket::closeLine(int lineId) {
    {
        std::lock_guard<std::mutex> lock(linesMutex_);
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

void QEL_Socket::closeQueued() {
    std::lock_guard<std::mutex> lock(linesMutex_);
    for (int id : closing_) lines_.erase(id);
    closing_.clear();
}

bool QEL_Socket::runOnce(int timeoutMs) {
    closeQueued();
    std::vector<pollfd> fds;
    std::vector<int> ids;
    fds.reserve(lines_.size() + 2);
    fds.push_back(pollfd{wake_.fd(), POLLIN, 0});
    fds.push_back(pollfd{listener_.fd(), POLLIN, 0});
    {
        std::lock_guard<std::mutex> lock(linesMutex_);
        for (auto& [id, line] : lines_) {
            if (closing_.count(id)) continue;
            fds.push_back(pollfd{line->socket.fd(), POLLIN, 0});
            ids.push_back(id);
        }
    }
    std::string err;
    int n = net::pollWait(fds, timeoutMs, err);
    if (n < 0) {
        diagOut("Server Recp Error = %s\n", err.c_str());
        return false;
    }
    if (n == 0) return true;
    if (fds[0].revents) wake_.drain();
    if (fds[1].revents) acceptWaiting();
    for (size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        auto it = lines_.find(ids[i - 2]);
        if (it != lines_.end()) readLine(it->first, *it->second);
    }
    return true;
}

void QEL_Socket::acceptWaiting() {
    // A bounded number per turn, so that a burst of connections cannot starve the lines.
    for (int i = 0; i < 64; ++i) {
        net::TcpSocket s;
        net::Ipv4 peer;
        std::string err;
        net::IoStatus st = listener_.accept(s, peer, err);
        if (st == net::IoStatus::WouldBlock) return;
        if (st != net::IoStatus::Done) {
            diagOut("Server Recp Error = %s\n", err.c_str());
            return;
        }
        if (lineCount() >= maxLines_) {
            diagOut("Too Many Lines Open [%d], Refusing %s\n", maxLines_, peer.text().c_str());
            continue;  // s closes here
        }
        auto line = std::make_unique<Line>();
        line->socket = std::move(s);
        line->peerText = peer.text();
        line->clientId = peer.asClientId();
        std::lock_guard<std::mutex> lock(linesMutex_);
        lines_[++lastLineId_] = std::move(line);
    }
}

void QEL_Socket::readLine(int lineId, Line& line) {
    if (line.errorCount > ERROR_LIMIT) return;
    size_t done = 0;
    std::string err;
    net::IoStatus st = line.socket.receiveSome(readBuffer_.data(), readBuffer_.size(), done, err);
    if (st == net::IoStatus::WouldBlock) return;
    if (st == net::IoStatus::Done) {
        line.pending.insert(line.pending.end(), readBuffer_.data(), readBuffer_.data() + done);
        if (!takePackets(lineId, line)) closeLine(lineId);
        return;
    }
    // The peer closed or reset the line, or the read failed.
    if (++line.errorCount > ERROR_LIMIT) {
        diagOut("Socket Read Error Cnt > 30 Closing Client %d\n", lineId);
        line.errorCount = 0;
        closeLine(lineId);
    }
}

bool QEL_Socket::takePackets(int lineId, Line& line) {
    size_t at = 0;
    bool keep = true;
    std::vector<unsigned char>& buf = line.pending;
    while (keep && buf.size() - at >= 4) {
        const unsigned char* p = buf.data() + at;
        int32_t length = static_cast<int32_t>(loadBE32(p));
        if (length < 0 || length > MAX_PACKET) {
            diagOut("Got Bad Messages from Size \n");
            keep = false;
            break;
        }
        if (buf.size() - at - 4 < static_cast<size_t>(length)) break;
        const unsigned char* packet = p + 4;
        at += 4 + static_cast<size_t>(length);
        if (length < FrameHeader::SIZE) {
            // Control texts end at their first zero byte, looked for inside the packet only.
            size_t textLength = strnlen(reinterpret_cast<const char*>(packet), static_cast<size_t>(length));
            std::string text(reinterpret_cast<const char*>(packet), textLength);
            if (text == "Are You Alive") {
                line.errorCount = 0;
                continue;
            }
            if (text == "AliveDead") {
                diagOut("Got AliveDead message \n");
                keep = false;
                break;
            }
        }
        if (length > 0 && line.errorCount < ERROR_LIMIT && sink_)
            sink_->deliver(lineId, line.clientId, line.peerText.c_str(), packet, length);
        line.errorCount = 0;
    }
    if (!keep) {
        buf.clear();
        return false;
    }
    buf.erase(buf.begin(), buf.begin() + static_cast<long>(at));
    return true;
}
