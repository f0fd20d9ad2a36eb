/*
 * Keeps each configuration key as a small text file: a header line, then one line per value with
 * its type number, its name in hex and its bytes in hex. The constructor turns a root and key path
 * into a file name under configFolder(), and load and save then work on that whole file. The
 * folder is looked up once, at construction, so setConfigFolder must run before the key objects it
 * should affect. Nothing is cached here: a caller changes one value by loading the map, editing it
 * and saving it all.
 */
#include "platform/config/ConfigStore.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"

namespace {

std::string overrideFolder;
const char HEADER[] = "orrin-config 1";

// Makes each leading part of the path in turn: "/a/b" gives "/a", then "/a/b". The search starts
// one past the last slash, so a leading slash never yields an empty part. A part that already
// exists is no error.
bool makeFolders(const std::string& path) {
    std::string part;
    size_t at = 0;
    while (at != std::string::npos) {
        at = path.find('/', at + 1);
        part = path.substr(0, at);
        if (part.empty()) continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            diagErr("Config: cannot make folder %s: %s\n", part.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// An empty value becomes "-", because load splits lines at white space and an empty field would
// vanish, leaving two fields instead of three.
std::string hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    if (n == 0) return "-";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Takes lower-case digits only, as hex writes them. On failure, out may hold the bytes decoded so
// far.
bool unhex(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    if (text == "-") return true;
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = text[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

// A key path component as a file name: lower case, anything but letters, digits, '.', '-' and
// '_' written as %XX, so no component can climb out of the folder.
std::string component(const std::string& name) {
    // A dot is kept only after another character, so ".." becomes "%2E." and cannot name the
    // parent folder.
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && !out.empty())) {
            out += static_cast<char>(std::tolower(c));
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

std::string configFolder() {
    if (!overrideFolder.empty()) return overrideFolder;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, so the folder doesn't depend on the working directory
    // through it.
    if (xdg && *xdg == '/') return std::string(xdg) + "/orrindel";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/orrindel";
}

void setConfigFolder(const std::string& folder) {
    overrideFolder = folder;
    while (overrideFolder.size() > 1 && overrideFolder.back() == '/') overrideFolder.pop_back();
}

ConfigKeyFile::ConfigKeyFile(ConfigRoot root, const std::string& path) {
    file_ = configFolder() + (root == ConfigRoot::LocalMachine ? "/machine" : "/classes");
    std::string part;
    // Runs one step past the end so that the last component is flushed too. Empty components are
    // dropped: "A\\B c\" under LocalMachine gives "/machine/a/b%20c.key".
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (!part.empty()) file_ += "/" + component(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    file_ += ".key";
}

bool ConfigKeyFile::exists() const {
    struct stat st;
    return ::stat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ConfigKeyFile::create() const {
    if (exists()) return true;
    if (!makeFolders(file_.substr(0, file_.rfind('/')))) return false;
    return save({});
}

bool ConfigKeyFile::load(ConfigValues& values) const {
    values.clear();
    FILE* f = std::fopen(file_.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    size_t at = 0;
    int lineNo = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // The first line is passed over whatever it says; it is not compared with HEADER.
        if (++lineNo == 1 || line.empty()) continue;
        int type = 0;
        char name[1024], data[65536];
        std::vector<uint8_t> nameBytes;
        ConfigValue v;
        // The scan widths are one less than the buffers, leaving room for the closing zero.
        if (line.size() > sizeof data ||
            std::sscanf(line.c_str(), "%d %1023s %65535s", &type, name, data) != 3 ||
            (type != 1 && type != 3 && type != 4) || !unhex(name, nameBytes) || !unhex(data, v.bytes)) {
            diagErr("Config: %s line %d skipped\n", file_.c_str(), lineNo);
            continue;
        }
        v.type = static_cast<ConfigType>(type);
        // If a name appears twice, the later line wins.
        values[std::string(nameBytes.begin(), nameBytes.end())] = std::move(v);
    }
    return true;
}

bool ConfigKeyFile::save(const ConfigValues& values) const {
    std::string text = std::string(HEADER) + "\n";
    // For example, a Number named "Ab" with bytes 01 00 is written as "4 4162 0100".
    for (const auto& [name, v] : values) {
        text += std::to_string(static_cast<int>(v.type)) + " ";
        text += hex(reinterpret_cast<const uint8_t*>(name.data()), name.size()) + " ";
        text += hex(v.bytes.data(), v.bytes.size()) + "\n";
    }
    if (!makeFolders(file_.substr(0, file_.rfind('/')))) return false;
    return writeFileAtomically(file_, text.data(), text.size());
}
