/*
 * Appends each diagnostic piece to its stream's text and to a common list under one mutex, so a
 * test can read while other threads write; readers get copies, not references.
 */
#include "tests/support/DiagCapture.h"

void DiagCapture::write(DiagStream stream, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_);
    (stream == DiagStream::Out ? out_ : err_) += text;
    pieces_.push_back(text);
}

std::string DiagCapture::out() const {
    std::lock_guard<std::mutex> lock(m_);
    return out_;
}

std::string DiagCapture::err() const {
    std::lock_guard<std::mutex> lock(m_);
    return err_;
}

std::vector<std::string> DiagCapture::pieces() const {
    std::lock_guard<std::mutex> lock(m_);
    return pieces_;
}

// Takes no lock here, because count locks the mutex and it is not recursive.
bool DiagCapture::contains(const std::string& needle) const { return count(needle) > 0; }

int DiagCapture::count(const std::string& needle) const {
    std::lock_guard<std::mutex> lock(m_);
    int n = 0;
    for (const std::string* s : {&out_, &err_}) {
        // Stepping on by one position counts overlapping matches too: "aa" is found twice in
        // "aaa".
        for (size_t pos = s->find(needle); pos != std::string::npos; pos = s->find(needle, pos + 1)) ++n;
    }
    return n;
}

void DiagCapture::clear() {
    std::lock_guard<std::mutex> lock(m_);
    out_.clear();
    err_.clear();
    pieces_.clear();
}
