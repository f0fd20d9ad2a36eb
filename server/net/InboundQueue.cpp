#include "server/net/InboundQueue.h"

#include <unordered_set>

#include "qel/foundation/TimeReq.h"

namespace {
thread_local std::vector<InboundItem*>* staging = nullptr;
thread_local int batchDepth = 0;

void runInboundPass() {
    InboundQueue::get().drain();
}

bool inboundPending() {
    return InboundQueue::get().pending();
}
}  // namespace

InboundQueue& InboundQueue::get() {
    static InboundQueue* queue = [] {
        auto* q = new InboundQueue;  // never destroyed: threads may still add while the process ends
        QEL_TimeReq::setPassHook(&runInboundPass, &inboundPending);
        return q;
    }();
    return *queue;
}

void InboundQueue::push(InboundItem* item) {
    if (!item) return;
    if (batchDepth > 0 && staging) {
        staging->push_back(item);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        queue_.push_back(item);
        pending_.store(true);
    }
    QEL_TimeReq::signalWake();
}

InboundQueue::Batch::Batch() {
    if (batchDepth++ == 0) {
        InboundQueue::get();  // the hook is in place before anything is staged
        static thread_local std::vector<InboundItem*> items;
        staging = &items;
    }
}

InboundQueue::Batch::~Batch() {
    if (--batchDepth > 0 || !staging || staging->empty()) return;
    InboundQueue& q = InboundQueue::get();
    {
        std::lock_guard<std::mutex> lock(q.m_);
        q.queue_.insert(q.queue_.end(), staging->begin(), staging->end());
        q.pending_.store(true);
    }
    staging->clear();
    QEL_TimeReq::signalWake();
}

void InboundQueue::drain() {
    std::vector<InboundItem*> items;
    items.swap(carried_);
    {
        std::lock_guard<std::mutex> lock(m_);
        if (items.empty()) {
            items.swap(queue_);
        } else {
            items.insert(items.end(), queue_.begin(), queue_.end());
            queue_.clear();
        }
        pending_.store(false);
    }
    if (items.empty()) return;
    ++passSerial_;
    draining_ = true;
    std::unordered_set<int> held;  // clients whose input waits for the next pass
    bool busy = false;             // some of it waits for the next pass only
    for (InboundItem* item : items) {
        const int id = item->inboundClientId();
        if (!held.empty() && held.count(id)) {
            carried_.push_back(item);
            continue;
        }
        if (!item->runInbound()) {
            held.insert(id);
            carried_.push_back(item);
            if (!item->inboundParked()) busy = true;
        }
    }
    draining_ = false;
    if (busy) pending_.store(true);
}

void InboundQueue::wakeHeld() {
    if (carried_.empty()) return;
    pending_.store(true);
    QEL_TimeReq::signalWake();
}

void InboundQueue::clear() {
    std::lock_guard<std::mutex> lock(m_);
    queue_.clear();
    carried_.clear();
    pending_.store(false);
}

size_t InboundQueue::waiting() {
    std::lock_guard<std::mutex> lock(m_);
    return queue_.size() + carried_.size();
}
