/*
 * A background thread accepts connections and appends what they send to one shared buffer under a
 * mutex; the test's thread copies from it and cuts it into messages on demand. Connections share
 * that buffer in the order they are read, so messages split cleanly only if each arrives whole
 * before another line's bytes.
 */
#include "tests/support/FakeDirectory.h"

#include <chrono>

FakeDirectory::FakeDirectory() {
    std::string error;
    net::Ipv4 lo;
    net::Ipv4::parse("127.0.0.1", lo);
    // Port 0 lets the system pick a free port, which address() then reports.
    if (listener_.listen(lo, 0, 8, error)) thread_ = std::thread([this] { run(); });
}

FakeDirectory::~FakeDirectory() {
    // Set before the join, since run leaves its loop only on seeing it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::string FakeDirectory::address() const {
    return "127.0.0.1:" + std::to_string(listener_.boundPort());
}

std::vector<FakeDirectory::Bytes> FakeDirectory::messages() const {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<Bytes> out;
    size_t at = 0;
    while (at + 4 <= bytes_.size()) {
        // The bytes 00 00 01 02 give 256 + 2 = 258.
        const size_t n = (size_t{bytes_[at]} << 24) | (size_t{bytes_[at + 1]} << 16) |
                         (size_t{bytes_[at + 2]} << 8) | bytes_[at + 3];
        // A message still missing its tail ends the walk; a later call starts over and finds it
        // whole.
        if (at + 4 + n > bytes_.size()) break;
        out.emplace_back(bytes_.begin() + static_cast<long>(at + 4),
                         bytes_.begin() + static_cast<long>(at + 4 + n));
        at += 4 + n;
    }
    return out;
}

FakeDirectory::Bytes FakeDirectory::raw() const {
    std::lock_guard<std::mutex> lock(m_);
    return bytes_;
}

bool FakeDirectory::waitMessages(size_t n, int timeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (messages().size() < n) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void FakeDirectory::run() {
    std::vector<net::TcpSocket> lines;
    while (!stop_) {
        net::TcpSocket line;
        net::Ipv4 peer;
        std::string error;
        if (listener_.accept(line, peer, error) == net::IoStatus::Done) {
            lines.push_back(std::move(line));
            ++connections_;
        }
        for (net::TcpSocket& l : lines) {
            uint8_t buffer[4096];
            size_t got = 0;
            while (l.valid() && l.receiveSome(buffer, sizeof buffer, got, error) == net::IoStatus::Done) {
                // Locked for the append alone, so a test polling messages() does not wait for a
                // receive.
                std::lock_guard<std::mutex> lock(m_);
                bytes_.insert(bytes_.end(), buffer, buffer + got);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<uint8_t> withLengthPrefix(const std::vector<uint8_t>& message) {
    const size_t n = message.size();
    std::vector<uint8_t> out = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    out.insert(out.end(), message.begin(), message.end());
    return out;
}
