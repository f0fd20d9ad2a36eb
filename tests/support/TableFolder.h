// A temporary base folder (TempBase) with a "table" folder for the keyword text tables, so the
// tables are opened by the names the program uses ("table\skills.txt"). Files can be written with
// CR LF line ends, as the console on Windows wrote them, and copied from the samples under
// tests/data/tables.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempBase.h"

class TableFolder {
public:
    // tableDirName: the folder's name on disk (its case may differ from the program's).
    explicit TableFolder(const char* tableDirName = "table") : dir_(tableDirName) { base_.makeFolder(dir_); }

    const TempBase& base() const { return base_; }

    // Writes the file under the table folder; crlf turns every "\n" into "\r\n".
    bool write(const std::string& name, const std::string& text, bool crlf = false) const {
        return base_.writeFile(dir_ + "/" + name, crlf ? withCrLf(text) : text);
    }
    // Copies a sample of tests/data/tables under the given name.
    bool copySample(const std::string& sample, const std::string& name, bool crlf = false) const {
        return write(name, readSample(sample), crlf);
    }

    static std::string readSample(const std::string& sample) {
        const char* src = std::getenv("ORRIN_SOURCE_DIR");
        std::ifstream in(std::string(src != nullptr ? src : ".") + "/tests/data/tables/" + sample,
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::string withCrLf(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }

private:
    TempBase base_;
    std::string dir_;
};
