// A headless client in the game for the in-game dialogs' tests: the dialogs' pictures and
// tooltip files in its base folder, which is also the current folder; what the client sent before
// the test is taken away; the verdict pauses are recorded, not slept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/OrrinClient/ClientFixture.h"
#include "tests/client/dialogs/DialogFixture.h"

class DialogTest : public ::testing::Test {
protected:
    DialogTest();
    ~DialogTest() override;
    ClientGlobals& g() { return f.g(); }
    std::vector<std::string> sent() { return f.takeSentText(); }
    using Lines = std::vector<std::string>;

    ClientFixture f;
    static std::vector<int> pauses;

private:
    std::string previousFolder_;
    DialogFrame::Sleeper previousSleeper_;
};
