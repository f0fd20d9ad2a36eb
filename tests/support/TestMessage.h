// A client message built field by field for tests that feed the receive dispatcher: the type
// byte, then ints, bytes, strings and int arrays in the order given; then() appends another
// message of the same payload.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ScriptedClient.h"

struct TestMessage {
    explicit TestMessage(int type) { bytes.push_back(static_cast<unsigned char>(type)); }
    TestMessage& i(int v) {
        pushTestInt(bytes, v);
        return *this;
    }
    TestMessage& b(int v) {
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    TestMessage& s(const std::string& t) {
        pushTestString(bytes, t);
        return *this;
    }
    TestMessage& ints(const std::vector<int>& values) {
        i(static_cast<int>(values.size()));
        for (int v : values) i(v);
        return *this;
    }
    TestMessage& then(const TestMessage& next) {
        bytes.insert(bytes.end(), next.bytes.begin(), next.bytes.end());
        return *this;
    }
    std::vector<unsigned char> bytes;
};
