#include "server/net/CommPump.h"

#include <vector>

#include "platform/log/Diag.h"
#include "server/net/QEL_SOCK_ServerComm.h"

namespace {
std::atomic<CommPump*> activePump{nullptr};
}

CommPump::~CommPump() {
    stop();
}

CommPump* CommPump::active() {
    return activePump.load();
}

bool CommPump::start() {
    if (thread_.joinable()) return true;
    if (!wake_.valid()) {
        diagOut("Comm Pump Error[no wake descriptor]\n");
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    activePump.store(this);
    return true;
}

void CommPump::stop() {
    CommPump* self = this;
    activePump.compare_exchange_strong(self, nullptr);
    if (!thread_.joinable()) return;
    stop_ = true;
    wake_.signal();
    thread_.join();
}

void CommPump::wantWrite(QEL_SOCK_ServerComm* comm) {
    {
        std::lock_guard<std::mutex> lock(m_);
        pending_.insert(comm);
    }
    wake_.signal();
}

void CommPump::forget(QEL_SOCK_ServerComm* comm) {
    std::lock_guard<std::mutex> lock(m_);
    pending_.erase(comm);
}

void CommPump::run() {
    std::vector<pollfd> fds;
    std::vector<QEL_SOCK_ServerComm*> comms;
    while (!stop_) {
        fds.clear();
        comms.clear();
        fds.push_back(pollfd{wake_.fd(), POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(m_);
            for (QEL_SOCK_ServerComm* c : pending_) {
                fds.push_back(pollfd{c->pollFd(), POLLOUT, 0});
                comms.push_back(c);
            }
        }
        std::string err;
        int n = net::pollWait(fds, 200, err);
        if (n < 0) {
            diagOut("Comm Pump Error[%s]\n", err.c_str());
            continue;
        }
        if (fds[0].revents) wake_.drain();
        std::lock_guard<std::mutex> lock(m_);
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            QEL_SOCK_ServerComm* c = comms[i - 1];
            // Gone (or replaced) since the snapshot: forget() has taken it out.
            if (!pending_.count(c)) continue;
            if (!c->drain()) pending_.erase(c);
        }
    }
}
