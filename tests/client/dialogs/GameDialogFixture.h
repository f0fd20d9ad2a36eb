// A headless client with its start-up run for the dialogs' tests; what it sent before the test
// is taken away, and the lock dialogs' verdict pause does not wait.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/dialogs/LockDialogs.h"
#include "tests/OrrinClient/ClientFixture.h"

class DialogTest : public ::testing::Test {
protected:
    DialogTest();
    ~DialogTest() override;
    ClientGlobals& g() { return f.g(); }
    std::vector<std::string> sent() { return f.takeSentText(); }
    using Lines = std::vector<std::string>;

    ClientFixture f;
    static std::vector<uint32_t> pauses;

private:
    VerdictSleeper previousSleeper_;
};
