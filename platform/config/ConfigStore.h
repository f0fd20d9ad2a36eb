// Stands in for the registry the client kept its settings in: a tree of keys, each holding named
// values of three kinds (a 32-bit number, a text, raw bytes). Every key is one small file under
// the configuration folder ($XDG_CONFIG_HOME/orrindel, else ~/.config/orrindel; the program's
// --config-dir replaces it), named after its root and its path, case-blind like the registry.
// A key is written whole, through AtomicFile, every time one of its values changes, so a write
// that is cut short leaves the previous file or the new one, never a mixture.
//
// Deliberately does not: share keys between processes that write at once (the client takes a
// lock in the folder, see InstanceLock), keep keys that vanish at restart (everything persists),
// enumerate keys, or delete them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class ConfigRoot { LocalMachine, ClassesRoot };

// The value kinds, numbered as the registry numbers them.
enum class ConfigType : int { Text = 1, Binary = 3, Number = 4 };

struct ConfigValue {
    ConfigType type = ConfigType::Binary;
    std::vector<uint8_t> bytes;
};

// The folder everything lives in; made on first use.
std::string configFolder();
// Replaces the folder (--config-dir); empty restores the default.
void setConfigFolder(const std::string& folder);

// One key's values by name; the empty name is the key's default value.
using ConfigValues = std::map<std::string, ConfigValue>;

class ConfigKeyFile {
public:
    // The file of root\path (backslash-separated, case-blind).
    ConfigKeyFile(ConfigRoot root, const std::string& path);

    const std::string& file() const { return file_; }
    bool exists() const;
    // Makes the key when it does not exist (an empty file, folders included). False with a
    // diagnostic when it cannot.
    bool create() const;
    // Reads the values; false when the file is missing. Lines that do not parse are skipped with
    // a diagnostic.
    bool load(ConfigValues& values) const;
    // Replaces the file with these values; false (with a diagnostic) when it was not replaced.
    bool save(const ConfigValues& values) const;

private:
    std::string file_;
};
