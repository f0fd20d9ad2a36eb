// Per-user protection of a saved secret, such as a password kept in a settings file. Stands in
// for the desktop's data-protection service: what one user protects only that user can read
// back, and any change to the protected text is noticed.
//
// The key is 32 random bytes in a key file of the user's own, made at the first protection in
// the folder "orrin" of the user's configuration home ($XDG_CONFIG_HOME, else ~/.config),
// folder 0700, file 0600, and kept from then on. A secret is sealed with XChaCha20-Poly1305
// (libsodium) under a fresh random nonce and stored as the hexadecimal text of a short magic,
// the nonce, the ciphertext and its tag, so two protections of one secret differ.
//
// Deliberately does not: rotate or back up the key (a lost key file loses the saved secrets, which
// are then typed again), or log anything of a secret. One object is used by one thread at a time.
#pragma once

#include <optional>
#include <string>

class DataProtector {
public:
    // The user's key file; empty when the process knows no configuration home.
    static std::string defaultKeyPath();

    explicit DataProtector(std::string keyPath = defaultKeyPath());
    // Wipes the key from memory.
    ~DataProtector();
    DataProtector(const DataProtector&) = delete;
    DataProtector& operator=(const DataProtector&) = delete;

    // The protected form, or none (with a diagnostic) when the key cannot be read or made.
    std::optional<std::string> protect(const std::string& secret);
    // The secret, or none when the text is not something this key protected: plain text, a text
    // too short or of odd length, a changed character, another user's protection. Never makes a
    // key and prints nothing, as plain text is an expected input (older settings files).
    std::optional<std::string> unprotect(const std::string& text);

    // Whether the text has the shape of a protected form (any user's, any key): the hexadecimal
    // text of the magic, a nonce and a tag at least. Such a text that does not unprotect is a
    // damaged or foreign secret, never a plain one.
    static bool looksProtected(const std::string& text);

    const std::string& keyPath() const { return keyPath_; }

private:
    bool loadKey();
    bool makeKey();

    std::string keyPath_;
    unsigned char key_[32];
    bool haveKey_ = false;
};
