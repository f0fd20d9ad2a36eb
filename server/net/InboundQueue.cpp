#include "server/net/InboundQueue.h"

#include <cstdint>
#include <unordered_set>

#include "platform/clock/Clock.h"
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

bool inboundWaitingSince(uint32_t& tick) {
    return InboundQueue::get().carriedSince(tick);
}
}  // namespace

InboundQueue& InboundQueue::get() {
    static InboundQueue* queue = [] {
        auto* q = new InboundQueue;  // never destroyed: threads may still add while the process ends
        QEL_TimeReq::setPassHook(&runInboundPass, &inboundPending, &inboundWaitingSince);
        return q;
    }();
    return *queue;
}

void InboundQueue::push(InboundItem* item) {
    if (!item) return;
    item->arrival_ = tickCount();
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
    // A request already overdue runs before the items that came after it was due.
    QEL_Time next;
    const bool overdue = QEL_TimeReq::nextDue(next) && tickDiff(next.millis, tickCount()) <= 0;
    timedFrom_ = SIZE_MAX;
    std::unordered_set<int> held;  // clients whose input waits for the next pass
    bool busy = false;             // some of it waits for the next pass only
    for (size_t i = 0; i < items.size(); ++i) {
        InboundItem* item = items[i];
        if (overdue && tickDiff(item->arrival_, next.millis) > 0) {
            timedFrom_ = carried_.size();
            carried_.insert(carried_.end(), items.begin() + static_cast<long>(i), items.end());
            busy = true;
            break;
        }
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

bool InboundQueue::carriedSince(uint32_t& tick) const {
    // Items held back by their client's budget or parked wait for their own reasons, not for
    // their time: only the ones carried for their time hold the requests after them.
    if (timedFrom_ >= carried_.size()) return false;
    tick = carried_[timedFrom_]->arrival_;
    return true;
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
    timedFrom_ = SIZE_MAX;
    pending_.store(false);
}

size_t InboundQueue::waiting() {
    std::lock_guard<std::mutex> lock(m_);
    return queue_.size() + carried_.size();
}
