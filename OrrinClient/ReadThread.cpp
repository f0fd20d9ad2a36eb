/*
 * Accepts TCP connections on a thread of its own, cuts what arrives into packets and passes them
 * to the current transport. ReadThreadContext starts and stops the thread; QEL_Socket2 does one
 * round of waiting, accepting and reading per poll() call, with a framer and an error count for
 * each connection. Once the thread runs, it uses the socket object and destroys it at the end. The
 * wake descriptor gets it out of its unlimited wait when stop() is called.
 */
#include "OrrinClient/ReadThread.h"

#include "platform/log/Diag.h"

namespace {

// Refused peers are reported, but a flood of them does not fill the log.
bool reportRefusal(int count) {
    return count <= 10 || count % 1000 == 0;
}

class LineSink : public InboundFramer::Sink {
public:
    explicit LineSink(PacketSink& to) : to_(to) {}
    void packet(const unsigned char* bytes, int length) override { to_.pushReceived(bytes, length); }

private:
    PacketSink& to_;
};

}  // namespace

// --- QEL_Socket2 ---

bool QEL_Socket2::listen(int port, std::string& error, const net::Ipv4& local) {
    return listener_.listen(local, port, 16, error);
}

void QEL_Socket2::setAllowedPeer(const net::Ipv4& server, bool anyPeer) {
    server_ = server;
    anyPeer_ = anyPeer;
}

int QEL_Socket2::errorCount(int lineId) const {
    auto it = lines_.find(lineId);
    return it == lines_.end() ? 0 : it->second->errors;
}

// The id is just queued: readLine() still holds a reference to the line, so erasing it there would
// destroy an object in use. The next poll() removes it.
void QEL_Socket2::closeLine(int lineId) {
    toClose_.push_back(lineId);
}

void QEL_Socket2::closeQueued() {
    for (int id : toClose_) {
        if (!lines_.erase(id)) diagOut("Error in Look for Line %d\n", id);
    }
    toClose_.clear();
}

bool QEL_Socket2::poll(int wakeFd, int timeoutMs, PacketSink& sink, std::string& error) {
    closeQueued();
    // The two lists run in step: in fdLines_, -1 marks the wake descriptor, 0 the listener, and a
    // positive number is a line id.
    fds_.clear();
    fdLines_.clear();
    if (wakeFd >= 0) fds_.push_back({wakeFd, POLLIN, 0}), fdLines_.push_back(-1);
    // After a failed accept (no descriptors left) the listener rests a while instead of waking
    // every pass for the connection it cannot take.
    const int64_t now = transportMs();
    // During a pause the wait is cut to the time left: with 300 ms to go, a timeout of -1 becomes
    // 300, while one of 100 stays.
    if (listener_.valid() && now >= acceptResumeMs_)
        fds_.push_back({listener_.fd(), POLLIN, 0}), fdLines_.push_back(0);
    else if (listener_.valid() && (timeoutMs < 0 || timeoutMs > acceptResumeMs_ - now))
        timeoutMs = static_cast<int>(acceptResumeMs_ - now);
    for (auto& [id, line] : lines_) fds_.push_back({line->socket.fd(), POLLIN, 0}), fdLines_.push_back(id);
    int n = net::pollWait(fds_, timeoutMs, error);
    if (n < 0) return false;
    for (size_t i = 0; i < fds_.size(); ++i) {
        if (!fds_[i].revents) continue;
        const int id = fdLines_[i];
        if (id == 0) {
            acceptPending();
        } else if (id > 0) {
            auto it = lines_.find(id);
            if (it != lines_.end()) readLine(id, *it->second, sink);
        }
    }
    return true;
}

void QEL_Socket2::acceptPending() {
    for (;;) {
        net::TcpSocket socket;
        net::Ipv4 peer;
        std::string error;
        net::IoStatus st = listener_.accept(socket, peer, error);
        if (st == net::IoStatus::WouldBlock) return;
        if (st != net::IoStatus::Done) {
            const int64_t now = transportMs();
            if (now - acceptErrorMs_ >= 1000) {
                acceptErrorMs_ = now;
                diagOut("Client Recp Error = %s\n", error.c_str());
            }
            acceptResumeMs_ = now + ACCEPT_PAUSE_MS;
            return;
        }
        if (!anyPeer_ && peer.asClientId() != server_.asClientId()) {
            if (reportRefusal(++refused_))
                diagOut("Refused a connection from %s: only the server %s may connect\n", peer.text().c_str(),
                        server_.text().c_str());
            continue;
        }
        auto line = std::make_unique<Line>();
        line->socket = std::move(socket);
        lines_[++lastLineId_] = std::move(line);
    }
}

void QEL_Socket2::readLine(int lineId, Line& line, PacketSink& sink) {
    LineSink deliver(sink);
    unsigned char buffer[8192];
    size_t total = 0;
    // The budget keeps one busy line from holding up the others. It is tested before a read, so a
    // pass may exceed it by up to 8191 bytes; unread data makes the next poll() report the line
    // again.
    while (total < READ_BUDGET) {
        size_t done = 0;
        std::string error;
        net::IoStatus st = line.socket.receiveSome(buffer, sizeof buffer, done, error);
        if (st == net::IoStatus::WouldBlock) return;
        if (st == net::IoStatus::Done) {
            total += done;
            // After a bad length the start of the next packet is unknown, so the line is given up
            // at once.
            if (!line.framer.feed(buffer, done, deliver)) {
                diagOut("Got Bad Messages from Size %lld\n", static_cast<long long>(line.framer.badLength()));
                diagOut("Going to close id %d\n", lineId);
                closeLine(lineId);
                return;
            }
            continue;
        }
        // Errors add up over the life of the line, since a good read does not reset the count. Up
        // to the limit, a line that is not closed stays and is tried again at a later poll().
        ++line.errors;
        diagOut("Socket2 Read Error[%d] ECnt[%d] = %s\n", lineId, line.errors,
                st == net::IoStatus::Closed ? "connection closed by the peer" : error.c_str());
        // A closed connection stays closed: there is nothing more to read from it.
        if (st == net::IoStatus::Closed || line.errors > MAX_LINE_ERRORS) {
            if (line.errors > MAX_LINE_ERRORS) diagOut("Error Cnt > 30 Closing Client\n");
            diagOut("Going to close id %d\n", lineId);
            closeLine(lineId);
        }
        return;
    }
}

// --- ReadThreadContext ---

ReadThreadContext::ReadThreadContext() = default;

ReadThreadContext::~ReadThreadContext() {
    stop();
}

bool ReadThreadContext::start(int listenPort, const net::Ipv4& server, bool anyPeer, const net::Ipv4& local) {
    if (thread_.joinable()) return true;
    diagOut("Binding server to address inet::%d\n", listenPort);
    auto socket = std::make_unique<QEL_Socket2>();
    std::string error;
    if (!wake_.valid()) error = "no wake descriptor";
    if (!error.empty() || !socket->listen(listenPort, error, local)) {
        diagOut("Cleint Read Error = %s\n", error.c_str());
        diagOut("Leaving Client Read Thread\n");
        return false;
    }
    socket->setAllowedPeer(server, anyPeer);
    boundPort_ = socket->boundPort();
    socket_ = std::move(socket);
    stop_.store(0);
    // The thread starts last, since it uses the allowed peer, the socket and the stop flag set
    // above.
    thread_ = std::thread([this] { run(); });
    return true;
}

void ReadThreadContext::stop() {
    if (!thread_.joinable()) return;
    // The flag goes first: if the signal came before it, the thread could wake, drain the signal,
    // still read 0 and go back to an endless wait.
    stop_.store(1);
    wake_.signal();
    thread_.join();
}

void ReadThreadContext::deliver(const unsigned char* data, int length) {
    // One load serves both the test and the call, so a change of transport between them cannot
    // yield null. Packets that arrive with no transport set are dropped.
    if (PacketSink* t = transport_.load()) t->pushReceived(data, length);
}

void ReadThreadContext::run() {
    Deliverer deliverer(*this);
    while (stop_.load() != 1) {
        std::string error;
        if (!socket_->poll(wake_.fd(), -1, deliverer, error))
            diagOut("Client Recp Error = %s\n", error.c_str());
        // Draining keeps an old signal from ending the next poll() at once. The stop flag is read
        // after it, so a stop request is not lost with the signal.
        wake_.drain();
    }
    diagOut("Got Client shutdown \n");
    socket_.reset();
    diagOut("Leaving Client Read Thread\n");
}
