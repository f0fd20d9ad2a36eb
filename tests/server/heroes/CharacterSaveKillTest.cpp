// A process killed with SIGKILL in the middle of saving characters leaves every character file
// whole: each one holds either what it held before or one complete newer save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "server/heroes/CharacterStore.h"
#include "tests/support/TempBase.h"

namespace {

constexpr int ACCOUNTS = 2;
constexpr int CHARACTERS = ACCOUNTS * AccountStore::SLOTS;
constexpr int SAVES = 1000;

// Save number n of character c: the number is in the experience field and spread over the
// skills, so that a file cut anywhere or mixed from two saves does not read back as one.
void fillRecord(CharacterRecord& r, int c, int n) {
    r.name = ("Hero" + std::to_string(c)).c_str();
    r.experience = n;
    r.level = c;
    for (int k = 0; k < CharacterRecord::SKILLS; k++) {
        r.skills[k][0] = k;
        r.skills[k][1] = n * 7 + k;
    }
    r.foundQuestItems.assign(1 + n % 5, QEL_String(("item" + std::to_string(n)).c_str()));
}

std::string expectedBytes(TempBase& base, int c, int n) {
    CharacterRecord r;
    fillRecord(r, c, n);
    const std::string path = base.pathOf("expected.dat");
    EXPECT_TRUE(writeCharacterFile(path, r, 124));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void logIn(AccountSession (&sessions)[ACCOUNTS]) {
    for (int a = 0; a < ACCOUNTS; a++)
        accountStore().login(sessions[a], "127.0.0.1", "acct" + std::to_string(a), "pw", true);
}

// The child: saves round-robin from save number first on, telling the parent when it starts.
[[noreturn]] void saveUntilKilled(int first, int ready) {
    AccountSession sessions[ACCOUNTS];
    logIn(sessions);
    const char go = 1;
    if (write(ready, &go, 1) != 1) _exit(2);
    for (int n = first; n < first + SAVES; n++) {
        const int c = n % CHARACTERS;
        CharacterRecord r;
        fillRecord(r, c, n);
        if (!saveCharacterRecord(sessions[c / AccountStore::SLOTS], c % AccountStore::SLOTS, r)) _exit(3);
    }
    _exit(0);
}

TEST(CharacterSaveKill, EveryFileStaysWholeAfterAKill) {
    AccountSettings cheap;
    cheap.hashMemoryBytes = 0;
    cheap.hashPasses = 0;
    resetAccountStore(cheap);
    TempBase base;
    AccountSession sessions[ACCOUNTS];
    logIn(sessions);
    for (int c = 0; c < CHARACTERS; c++) {
        CharacterRecord r;
        fillRecord(r, c, c);
        ASSERT_TRUE(saveCharacterRecord(sessions[c / AccountStore::SLOTS], c % AccountStore::SLOTS, r));
    }

    // Saves are synced to disk, a few milliseconds each: the kills fall into the first hundred.
    const int delaysMs[] = {15, 45, 80, 130, 200};
    int rounds = 0;  // rounds in which the child saved something before it was killed
    int first = CHARACTERS;
    for (int delay : delaysMs) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            saveUntilKilled(first, pipeFds[1]);
        }
        close(pipeFds[1]);
        char go = 0;
        ASSERT_EQ(read(pipeFds[0], &go, 1), 1);
        close(pipeFds[0]);
        usleep(delay * 1000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

        int newest = -1;
        for (int c = 0; c < CHARACTERS; c++) {
            const std::string path =
                accountStore().slotPath(sessions[c / AccountStore::SLOTS], c % AccountStore::SLOTS);
            CharacterRecord r;
            ASSERT_TRUE(readCharacterFile(path, r, true)) << path;
            const int n = r.experience;
            EXPECT_EQ(n % CHARACTERS, c);
            EXPECT_LT(n, first + SAVES);
            std::ifstream in(path, std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            EXPECT_EQ(bytes, expectedBytes(base, c, n)) << path;
            newest = std::max(newest, n);
        }
        if (newest >= first) rounds++;
        first += SAVES;
    }
    EXPECT_GT(rounds, 0);
    resetAccountStore();
}

}  // namespace
