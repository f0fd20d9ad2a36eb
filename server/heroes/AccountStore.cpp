/*
 * Logs client sessions in to password accounts and builds the paths of their character files.
 * beginLogin settles what it can without the slow hash and otherwise fills an AccountCheck;
 * AccountCheck::run does the hashing, and finishLogin turns its outcome into a logged-in session,
 * a new account or a counted failure. login chains the three on one thread. Failures and new
 * accounts are counted per address in memory, so a new store starts with no counts.
 */
#include "server/heroes/AccountStore.h"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/clock/Clock.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/FileIO.h"

namespace {

// Lines a log-in can cause.
DiagGate accountLines;

// Failure and account-making records kept before old ones are swept out.
constexpr size_t FAILURE_TABLE_SWEEP = 4096;
constexpr int32_t DAY_MS = 24 * 60 * 60 * 1000;

bool sodiumReady() {
    // sodium_init gives 1 when the library was already set up and -1 on failure. The static keeps
    // the first answer, so a failed start is not tried again.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The stored hash, or empty when the file is missing or holds nothing usable.
std::string readHashFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
    if (!f) return {};
    char text[crypto_pwhash_STRBYTES + 2] = {};
    size_t n = fread(text, 1, sizeof text - 1, f.get());
    // The verifier needs the bare hash string, so the newline that finishLogin writes and any zero
    // bytes at the end are cut off. A file with nothing else in it reads as no account.
    std::string hash(text, n);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\0')) hash.pop_back();
    return hash;
}

}  // namespace

void AccountSession::clear() {
    loggedIn_ = false;
    name_.clear();
    sodium_memzero(digest_, sizeof digest_);
}

AccountStore::AccountStore(const AccountSettings& settings) : settings_(settings) {
    if (!sodiumReady()) diagOut("The password library could not start\n");
    // The key is random for each store, so a digest can be compared only with digests made by the
    // same store.
    randombytes_buf(digestKey_, sizeof digestKey_);
}

bool AccountStore::validName(std::string_view name) {
    return !name.empty() && name.size() <= ACCOUNT_NAME_MAX && isPlainFileName(name);
}

bool AccountStore::validPassword(std::string_view password) {
    return !password.empty() && password.size() <= ACCOUNT_PASSWORD_MAX;
}

std::string AccountStore::hexName(const std::string& name) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned: a negative char would index outside DIGITS. The name "Ab"
    // becomes "4162".
    for (unsigned char c : name) {
        hex += DIGITS[c >> 4];
        hex += DIGITS[c & 15];
    }
    return hex;
}

std::string AccountStore::accountFolder(const std::string& name) const {
    return fullPath(("characters\\" + hexName(name)).c_str());
}

void AccountStore::digest(const std::string& password, unsigned char out[32]) const {
    // A keyed BLAKE2b hash, quick enough for every request, unlike the Argon2id hash in the
    // account file. It stays in memory.
    crypto_generichash(out, 32, reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                       digestKey_, sizeof digestKey_);
}

AccountCheck::~AccountCheck() {
    // sodium_memzero is used because the compiler may drop an ordinary fill of memory that is
    // about to be freed.
    if (!password.empty()) sodium_memzero(password.data(), password.size());
}

// Works on the check's own fields alone, so it needs no lock as long as nobody else touches the
// check until it returns.
void AccountCheck::run() {
    if (!create) {
        // The stored string carries its own salt and cost, so passes and memory don't matter here,
        // and accounts made under other settings still verify.
        verified = crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
        return;
    }
    char stored[crypto_pwhash_STRBYTES];
    // Fails mainly when the memory for the hash can't be had. newHash then stays empty, which
    // finishLogin reports as FAILED.
    if (crypto_pwhash_str_alg(stored, password.data(), password.size(), passes, memory,
                              crypto_pwhash_ALG_ARGON2ID13) == 0)
        newHash = stored;
}

AccountResult AccountStore::login(AccountSession& session, const std::string& address,
                                  const std::string& name, const std::string& password, bool create) {
    AccountResult result;
    AccountCheck check;
    if (beginLogin(session, address, name, password, create, result, check)) return result;
    check.run();
    return finishLogin(session, check);
}

bool AccountStore::beginLogin(AccountSession& session, const std::string& address, const std::string& name,
                              const std::string& password, bool create, AccountResult& result,
                              AccountCheck& check) {
    // The answer for the early returns below that set no other: a name or password outside the
    // rules, no library, no folder path or no such account. These returns don't count as failures.
    result = AccountResult::NO_ACCOUNT;
    if (blocked(address)) {
        result = AccountResult::REFUSED;
        return true;
    }
    if (!validName(name) || !validPassword(password) || !sodiumReady()) return true;

    if (session.loggedIn_) {
        // Checked once per session; a session keeps the account it proved.
        unsigned char given[32];
        digest(password, given);
        // Another account name counts as a failure just like a wrong password. sodium_memcmp takes
        // the same time wherever the digests differ.
        const bool same = name == session.name_ && sodium_memcmp(given, session.digest_, sizeof given) == 0;
        sodium_memzero(given, sizeof given);
        result = same ? AccountResult::LOGGED_IN : fail(address);
        return true;
    }

    const std::string folder = accountFolder(name);
    if (folder.empty()) return true;
    std::string hash = readHashFile(folder + "/account");
    if (hash.empty() && !create) return true;
    // Asked before the costly hash, and again in finishLogin, because other sessions of the
    // address may make accounts in between.
    if (hash.empty() && !mayMakeAccount(address)) {
        result = AccountResult::REFUSED;
        return true;
    }
    check.address = address;
    check.name = name;
    check.password = password;
    // An existing account is verified even when create was asked for, so the right password simply
    // logs in.
    check.create = hash.empty();
    check.folder = folder;
    check.storedHash = std::move(hash);
    // libsodium refuses costs below its minimums, so lower settings are raised to them.
    check.memory = std::max(settings_.hashMemoryBytes, size_t(crypto_pwhash_MEMLIMIT_MIN));
    check.passes = std::max(settings_.hashPasses, (unsigned long long)crypto_pwhash_argon2id_OPSLIMIT_MIN);
    return false;
}

AccountResult AccountStore::finishLogin(AccountSession& session, AccountCheck& check) {
    if (session.loggedIn_) {
        // Proved meanwhile by another check of the same session: the remembered rules hold.
        AccountResult result;
        AccountCheck unused;
        // With the session logged in, beginLogin settles the request before it would fill a check,
        // so unused stays empty and the create argument has no effect.
        beginLogin(session, check.address, check.name, check.password, false, result, unused);
        return result;
    }
    AccountResult result = AccountResult::LOGGED_IN;
    if (check.create) {
        if (check.newHash.empty()) {
            accountLines.out("Could not hash the password of a new account\n");
            return AccountResult::FAILED;
        }
        // Another session may have made the account while this one hashed: its password holds.
        if (!readHashFile(check.folder + "/account").empty()) return AccountResult::REFUSED;
        if (!mayMakeAccount(check.address)) return AccountResult::REFUSED;
        std::string text = check.newHash + "\n";
        if (!createFolderSynced(check.folder, FOLDER_MODE) ||
            !writeFileAtomically(check.folder + "/account", text.data(), text.size(), FILE_MODE)) {
            accountLines.out("Could not write the account file in %s\n", check.folder.c_str());
            return AccountResult::FAILED;
        }
        // Counted only once the file is in place, so a failed write uses up none of the day's
        // allowance.
        made_[check.address].push_back(tickCount());
        result = AccountResult::CREATED;
    } else if (!check.verified) {
        return fail(check.address);
    } else {
        // Folders made before they were private become so.
        ::chmod(check.folder.c_str(), FOLDER_MODE);
    }
    session.loggedIn_ = true;
    session.name_ = check.name;
    // Later requests of this session are compared with this digest in beginLogin instead of being
    // hashed again.
    digest(check.password, session.digest_);
    return result;
}

AccountResult AccountStore::fail(const std::string& address) {
    const uint32_t now = tickCount();
    // Must come before the reference below is taken, since the sweep may erase the very entry it
    // would refer to.
    if (failures_.size() >= FAILURE_TABLE_SWEEP) forgetOldFailures(now);
    Failures& f = failures_[address];
    while (!f.times.empty() && tickDiff(now, f.times.front()) >= settings_.failureWindowMs)
        f.times.pop_front();
    f.times.push_back(now);
    // With a limit of 5, the sixth failure inside the window starts the block. Failures arriving
    // during a block, from checks already under way, neither extend it nor log again.
    if (static_cast<int>(f.times.size()) > settings_.failureLimit && !f.blocked) {
        f.blocked = true;
        // The sum may wrap around, so blockedUntil is compared through tickDiff and not directly.
        f.blockedUntil = now + static_cast<uint32_t>(settings_.blockMs);
        accountLines.out("Too many failed log-ins from %s: refused for %d s\n", address.c_str(),
                         settings_.blockMs / 1000);
    }
    return AccountResult::REFUSED;
}

bool AccountStore::mayMakeAccount(const std::string& address) {
    const uint32_t now = tickCount();
    if (made_.size() >= FAILURE_TABLE_SWEEP) {
        // Drops addresses whose newest account is at least a day old, and the empty entries that
        // the lookup below leaves for addresses that made none.
        for (auto it = made_.begin(); it != made_.end();)
            it = it->second.empty() || tickDiff(now, it->second.back()) >= DAY_MS ? made_.erase(it)
                                                                                  : std::next(it);
    }
    std::deque<uint32_t>& times = made_[address];
    while (!times.empty() && tickDiff(now, times.front()) >= DAY_MS) times.pop_front();
    if (static_cast<int>(times.size()) < settings_.accountsPerAddressPerDay) return true;
    // The gate holds back only the log line; the answer is no either way.
    if (madeGate_.allow(now))
        diagOut("%s has made %d accounts within a day; no more for now\n", address.c_str(),
                static_cast<int>(times.size()));
    return false;
}

bool AccountStore::blocked(const std::string& address) {
    auto it = failures_.find(address);
    if (it == failures_.end() || !it->second.blocked) return false;
    if (tickDiff(tickCount(), it->second.blockedUntil) < 0) return true;
    // The whole entry goes when the block ends, so the address starts again with no failures
    // counted.
    failures_.erase(it);
    return false;
}

void AccountStore::forgetOldFailures(uint32_t now) {
    for (auto it = failures_.begin(); it != failures_.end();) {
        const Failures& f = it->second;
        // A blocked entry is kept until its block ends, however old its failures are. For the
        // others the newest failure decides, as the older ones have expired by then too.
        bool expired = f.blocked
                           ? tickDiff(now, f.blockedUntil) >= 0
                           : f.times.empty() || tickDiff(now, f.times.back()) >= settings_.failureWindowMs;
        it = expired ? failures_.erase(it) : std::next(it);
    }
}

std::string AccountStore::folderPath(const AccountSession& session) const {
    return session.loggedIn_ ? accountFolder(session.name_) : std::string();
}

std::string AccountStore::slotPath(const AccountSession& session, int slot) const {
    std::string folder = folderPath(session);
    if (folder.empty() || !validSlot(slot)) return {};
    return folder + "/" + std::to_string(slot) + ".dat";
}

std::string AccountStore::backupPath(const AccountSession& session, int slot, int number) const {
    std::string path = slotPath(session, slot);
    if (path.empty() || number < 0 || number >= BACKUPS) return {};
    // The number in the name is one higher than the argument: slot 3 with number 1 gives
    // "3.dat.old2".
    return path + ".old" + (number == 0 ? std::string() : std::to_string(number + 1));
}

namespace {
std::unique_ptr<AccountStore>& storeSlot() {
    // Made on first use, so it doesn't depend on the order in which static objects of other files
    // are built.
    static std::unique_ptr<AccountStore> store;
    return store;
}
}  // namespace

AccountStore& accountStore() {
    if (!storeSlot()) storeSlot() = std::make_unique<AccountStore>();
    return *storeSlot();
}

void resetAccountStore(const AccountSettings& settings) {
    // Destroys the old store: references taken from accountStore() before this are dangling, and
    // sessions logged in earlier no longer match, as the digest key is new.
    storeSlot() = std::make_unique<AccountStore>(settings);
}
