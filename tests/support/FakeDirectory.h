// A server directory for tests on a loopback port: accepts every connection and keeps every
// byte that arrives; splits them into the directory's length-prefixed messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Socket.h"

class FakeDirectory {
public:
    using Bytes = std::vector<uint8_t>;

    FakeDirectory();
    ~FakeDirectory();
    FakeDirectory(const FakeDirectory&) = delete;
    FakeDirectory& operator=(const FakeDirectory&) = delete;

    bool listening() const { return listener_.valid(); }
    // "127.0.0.1:PORT"
    std::string address() const;
    int connections() const { return connections_.load(); }

    // The whole messages received so far, each without its length prefix.
    std::vector<Bytes> messages() const;
    // Every byte received, prefixes included.
    Bytes raw() const;
    // Waits (real time) until at least n whole messages arrived.
    bool waitMessages(size_t n, int timeoutMs) const;

private:
    void run();

    net::Listener listener_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex m_;
    Bytes bytes_;
};

// The message as it travels: its 4-byte big-endian length, then its bytes.
std::vector<uint8_t> withLengthPrefix(const std::vector<uint8_t>& message);
