/*
 * Seals a secret into hexadecimal text and opens such text again, under a key read from a file.
 * protect() tries loadKey() first and turns to makeKey() only when that fails, while unprotect()
 * only loads. Once a load succeeds the key stays in key_, so later calls leave the file alone.
 * Both directions share one byte layout: magic, nonce, then ciphertext with its tag.
 */
#include "platform/protect/DataProtector.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"

namespace {

// Stored in clear, but also passed to the cipher as associated data, so the tag covers it too.
const unsigned char kMagic[4] = {'O', 'D', 'P', '1'};
constexpr size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// 4 + 24 + 16 = 44 bytes, so even an empty secret becomes 88 hexadecimal digits.
constexpr size_t kOverhead = sizeof(kMagic) + kNonceBytes + kTagBytes;

// sodium_init() returns 1 when the library was already started, hence the test for >= 0.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// "/a/b" gives "/a"; "/a" and "a" give an empty string, which ends the recursion in makeFolders().
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Makes the folder and any missing parent, each new one 0700; false when it is not a folder.
bool makeFolders(const std::string& folder) {
    if (folder.empty()) return true;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!makeFolders(folderOf(folder))) return false;
    // Another process may make the folder between the stat and the mkdir, so EEXIST counts as
    // success.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// A byte buffer zeroed on every way out of its scope, early returns included. Keep its size fixed:
// growing the vector would leave an unwiped copy behind.
struct Wiped {
    explicit Wiped(size_t n) : bytes(n) {}
    ~Wiped() { sodium_memzero(bytes.data(), bytes.size()); }
    std::vector<unsigned char> bytes;
};

}  // namespace

std::string DataProtector::defaultKeyPath() {
    // A relative configuration home is to be ignored, as if it were not set.
    std::string home;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        home = xdg;
    } else {
        const char* user = std::getenv("HOME");
        if (!user || user[0] != '/') return std::string();
        home = std::string(user) + "/.config";
    }
    return home + "/orrin/protect.key";
}

DataProtector::DataProtector(std::string keyPath) : keyPath_(std::move(keyPath)) {}

DataProtector::~DataProtector() {
    sodium_memzero(key_, sizeof(key_));
}

bool DataProtector::loadKey() {
    if (haveKey_) return true;
    if (keyPath_.empty() || !sodiumReady()) return false;
    // O_NOFOLLOW refuses a symbolic link as the key file, and O_CLOEXEC keeps the descriptor from
    // programs started by exec.
    int fd = ::open(keyPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The checks use the open descriptor rather than the path, so the file examined is the one
    // that is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              st.st_size == static_cast<off_t>(kKeyBytes);
    if (ok && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    ok = ok && ::read(fd, key_, kKeyBytes) == static_cast<ssize_t>(kKeyBytes);
    ::close(fd);
    if (!ok) {
        // A short read may have left part of a key here.
        sodium_memzero(key_, sizeof(key_));
        return false;
    }
    haveKey_ = true;
    return true;
}

bool DataProtector::makeKey() {
    if (keyPath_.empty()) {
        diagErr("DataProtector: no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)\n");
        return false;
    }
    if (!sodiumReady()) {
        diagErr("DataProtector: libsodium did not start\n");
        return false;
    }
    if (!makeFolders(folderOf(keyPath_))) {
        diagErr("DataProtector: cannot make the folder of %s\n", keyPath_.c_str());
        return false;
    }
    struct stat st;
    // lstat rather than stat, so that a dangling symbolic link also counts as something present.
    if (::lstat(keyPath_.c_str(), &st) == 0) {
        // There, but not a key of ours: replacing it would lose every secret it protected.
        diagErr("DataProtector: %s is not a usable key file\n", keyPath_.c_str());
        return false;
    }
    Wiped fresh(kKeyBytes);
    randombytes_buf(fresh.bytes.data(), fresh.bytes.size());
    AtomicFile file;
    if (!file.open(keyPath_, true, 0600) || !file.write(fresh.bytes.data(), fresh.bytes.size()) ||
        !file.commit()) {
        diagErr("DataProtector: cannot write key file %s\n", keyPath_.c_str());
        return false;
    }
    // Read back what is there: of two processes making the key at once, both use the one that
    // stayed.
    return loadKey();
}

std::optional<std::string> DataProtector::protect(const std::string& secret) {
    if (!loadKey() && !makeKey()) return std::nullopt;
    Wiped sealed(kOverhead + secret.size());
    unsigned char* out = sealed.bytes.data();
    std::memcpy(out, kMagic, sizeof(kMagic));
    unsigned char* nonce = out + sizeof(kMagic);
    // The nonce must differ for each message under one key; 24 random bytes make a repeat
    // negligible without keeping a counter.
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long sealedLen = 0;
    // Writes ciphertext and tag right behind the nonce. A 5-byte secret gives 5 + 16 bytes there,
    // 49 in all, which fills the buffer exactly.
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, &sealedLen,
                                               reinterpret_cast<const unsigned char*>(secret.data()),
                                               secret.size(), kMagic, sizeof(kMagic), nullptr, nonce, key_);
    // sodium_bin2hex() also writes a terminating zero, so the string gets one extra place that is
    // dropped afterwards.
    std::string hex(sealed.bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), out, sealed.bytes.size());
    hex.pop_back();
    return hex;
}

bool DataProtector::looksProtected(const std::string& text) {
    if (text.size() % 2 != 0 || text.size() / 2 < kOverhead) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    // The digits of kMagic in lower case; the two must change together. Input is lowered before
    // comparing, so upper-case digits match as well.
    static const char kMagicHex[] = "4f445031";
    for (size_t i = 0; i < sizeof(kMagicHex) - 1; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != kMagicHex[i]) return false;
    }
    return true;
}

std::optional<std::string> DataProtector::unprotect(const std::string& text) {
    // Turns away short plain text before the key file is touched, and keeps the cipherLen
    // subtraction below from wrapping.
    if (text.size() % 2 != 0 || text.size() / 2 < kOverhead) return std::nullopt;
    if (!loadKey()) return std::nullopt;
    Wiped sealed(text.size() / 2);
    size_t len = 0;
    const char* end = nullptr;
    // Decoding stops at the first character that is not a digit, so the length and end pointer
    // must also show that the whole text was used.
    if (sodium_hex2bin(sealed.bytes.data(), sealed.bytes.size(), text.data(), text.size(), nullptr, &len,
                       &end) != 0 ||
        len != sealed.bytes.size() || end != text.data() + text.size())
        return std::nullopt;
    const unsigned char* in = sealed.bytes.data();
    if (std::memcmp(in, kMagic, sizeof(kMagic)) != 0) return std::nullopt;
    const unsigned char* nonce = in + sizeof(kMagic);
    size_t cipherLen = len - sizeof(kMagic) - kNonceBytes;
    // Sized for ciphertext plus tag, 16 bytes more than the secret; plainLen gives the real
    // length.
    Wiped plain(cipherLen);
    unsigned long long plainLen = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.bytes.data(), &plainLen, nullptr,
                                                   nonce + kNonceBytes, cipherLen, kMagic, sizeof(kMagic),
                                                   nonce, key_) != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(plain.bytes.data()), plainLen);
}
