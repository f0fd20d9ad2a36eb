// Player accounts and where their characters live. An account is an account name with its
// password; each one has its own folder "characters/<account name as hex>/" holding "account"
// (an Argon2id hash of the password, libsodium's string form) and the character files
// "<slot>.dat" of slots 0..4. The name is hex-encoded so that no name can reach outside the
// folder or clash with another after case folding; the password appears in no file name, no
// log line and nowhere on disk but in its hash. The folder and its files are the server's
// user's alone (0700 and 0600).
//
// A session proves its account once (the hash check is slow on purpose) and keeps it: later
// requests of the same session for the same name and password pass without hashing again, and
// a session never switches to another account. Wrong passwords are counted per client address;
// an address with more than failureLimit failures within failureWindowMs is refused for
// blockMs, whatever it sends. One address makes at most accountsPerAddressPerDay accounts in
// any 24 hours.
//
// World thread only, but for AccountCheck::run, which the password worker runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "server/net/RateLimit.h"

struct AccountSettings {
    // Cost of the password hash (libsodium's memory limit and pass count).
    size_t hashMemoryBytes = size_t(19) << 20;
    unsigned long long hashPasses = 2;
    int failureLimit = 5;
    int failureWindowMs = 60000;
    int blockMs = 300000;
    int accountsPerAddressPerDay = 20;
};

// What one client session has proved. Owned by the session's message handler.
class AccountSession {
public:
    bool loggedIn() const { return loggedIn_; }
    // The account name, empty until logged in.
    const std::string& account() const { return name_; }
    void clear();

private:
    friend class AccountStore;
    bool loggedIn_ = false;
    std::string name_;
    // A keyed digest of the password that was checked, so that the password itself is not kept.
    unsigned char digest_[32] = {};
};

enum class AccountResult {
    LOGGED_IN,   // the session holds this account now (also when it already did)
    CREATED,     // the account did not exist and was made for the session
    NO_ACCOUNT,  // no such account, or a name or password outside the rules
    REFUSED,     // wrong password, another account than the session's, the address is blocked or
                 // has made its accounts for the day
    FAILED,      // the account could not be written
    BUSY,        // the password checks are too many to take another now (not a failure)
};

// A log-in between its cheap checks on the world thread and its slow hash: what beginLogin
// found, what run needs and what run found. The password copy is wiped when the check goes.
struct AccountCheck {
    AccountCheck() = default;
    ~AccountCheck();
    AccountCheck(const AccountCheck&) = delete;
    AccountCheck& operator=(const AccountCheck&) = delete;

    std::string address, name, password;
    bool create = false;
    std::string folder;
    std::string storedHash;  // the account file's hash; empty when the account is to be made
    size_t memory = 0;
    unsigned long long passes = 0;

    // The slow part, on any thread: verifies the password against storedHash, or hashes it for
    // a new account into newHash.
    void run();
    bool verified = false;
    std::string newHash;  // empty when hashing failed
};

class AccountStore {
public:
    static constexpr int SLOTS = 5;
    static constexpr size_t ACCOUNT_NAME_MAX = 32;
    static constexpr size_t ACCOUNT_PASSWORD_MAX = 64;
    static constexpr int FOLDER_MODE = 0700;
    static constexpr int FILE_MODE = 0600;
    // Old characters kept per slot: "<slot>.dat.old", then "<slot>.dat.old2" up to ".old10".
    static constexpr int BACKUPS = 10;

    explicit AccountStore(const AccountSettings& settings = AccountSettings());

    const AccountSettings& settings() const { return settings_; }
    void setSettings(const AccountSettings& settings) { settings_ = settings; }

    // 1..32 bytes fit to be a file name (no separator, drive colon, "..", control character).
    static bool validName(std::string_view name);
    // 1..64 bytes.
    static bool validPassword(std::string_view password);
    static bool validSlot(int slot) { return slot >= 0 && slot < SLOTS; }

    // Logs the session in to the account. With create, an account that does not exist is made
    // with this password. address is the client's address, for counting failures.
    // Checks the password in place (slow): for a session that has proved its account, or where
    // no password worker runs.
    AccountResult login(AccountSession& session, const std::string& address, const std::string& name,
                        const std::string& password, bool create);

    // login in two halves around the slow hash. beginLogin does the cheap checks (address
    // blocked, name and password rules, the session's proved account, the account file): true
    // with result set when that settles it; false when check must run, after which finishLogin,
    // on the world thread, counts a failure or logs the session in (writing a new account).
    bool beginLogin(AccountSession& session, const std::string& address, const std::string& name,
                    const std::string& password, bool create, AccountResult& result, AccountCheck& check);
    AccountResult finishLogin(AccountSession& session, AccountCheck& check);

    // The account's folder and a slot's character file, as full paths under the base folder;
    // empty when the session is not logged in or the slot is outside 0..4.
    std::string folderPath(const AccountSession& session) const;
    std::string slotPath(const AccountSession& session, int slot) const;
    // The files an occupied slot's old characters are kept in when new ones replace them, by
    // number 0..BACKUPS-1; empty outside those.
    std::string backupPath(const AccountSession& session, int slot, int number = 0) const;

    // Whether the address is refused now.
    bool blocked(const std::string& address);
    // Forgets every failure count and account made (tests).
    void reset() {
        failures_.clear();
        made_.clear();
    }

private:
    struct Failures {
        std::deque<uint32_t> times;
        bool blocked = false;
        uint32_t blockedUntil = 0;
    };

    static std::string hexName(const std::string& name);
    std::string accountFolder(const std::string& name) const;
    void digest(const std::string& password, unsigned char out[32]) const;
    AccountResult fail(const std::string& address);
    void forgetOldFailures(uint32_t now);
    // Whether the address may make another account now.
    bool mayMakeAccount(const std::string& address);

    AccountSettings settings_;
    unsigned char digestKey_[32];
    std::map<std::string, Failures> failures_;
    std::map<std::string, std::deque<uint32_t>> made_;  // when each address made its accounts
    RateGate madeGate_;
};

// The server's account store. Tests that change its settings put them back with
// resetAccountStore.
AccountStore& accountStore();
void resetAccountStore(const AccountSettings& settings = AccountSettings());
