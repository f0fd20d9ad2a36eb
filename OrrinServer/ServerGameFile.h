// The console's saved settings ("ODServer Game", *.odv): the Server page's own settings, every
// Options setting, the five World Info texts and the three quest-receiver texts, as one fixed
// sequence of values with no header, version or count. Ints are 4 bytes little-endian; strings
// carry a length prefix (one byte below 255; 0xFF and 2 bytes below 0xFFFE; else 0xFF 0xFF 0xFF
// and 4 bytes) and no terminator. The Item Req tables are not in the file.
//
// The password is stored only in its protected form (DataProtector); a file that holds a plain
// password (an older file) is still read. Saving replaces the file atomically; loading applies
// the values only when the whole sequence was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "OrrinServer/ConsoleState.h"

class DataProtector;

// The archive's value encodings.
class ArchiveWriter {
public:
    void putInt(int32_t v);
    void putString(const std::string& s);
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& bytes) : in_(bytes) {}
    // False once any read ran past the end; later reads then give 0 and "".
    bool getInt(int32_t& v);
    bool getString(std::string& s);
    bool ok() const { return ok_; }
    size_t left() const { return in_.size() - pos_; }

private:
    bool take(void* out, size_t n);

    const std::string& in_;
    size_t pos_ = 0;
    bool ok_ = true;
};

enum class SettingsLoad { Loaded, Unreadable, Incomplete };

struct SettingsLoadResult {
    SettingsLoad outcome = SettingsLoad::Unreadable;
    // A password in the protected form that would not unprotect (another user's, another key's,
    // or damaged): it is left empty and the operator told.
    bool passwordLost = false;
};

class ServerGameFile {
public:
    // The sequence of the state; a password that cannot be protected is written empty.
    static std::string encode(const ConsoleState& state, DataProtector& protector);
    // Reads the sequence into a copy of the state and gives it back only when it was complete.
    static std::optional<ConsoleState> decode(const std::string& bytes, const ConsoleState& base,
                                              DataProtector& protector, bool* passwordLost = nullptr);

    // Writes the file through AtomicFile (mode 0600); false when it was not replaced.
    static bool save(const std::string& path, const ConsoleState& state, DataProtector& protector);
    // Changes the state only when the file was read whole.
    static SettingsLoadResult load(const std::string& path, ConsoleState& state, DataProtector& protector);

    // The save dialog's chosen name, with ".odv" when it has no extension.
    static std::string withExtension(const std::string& path);
};
