/*
 * Holds the shared steps for reading and writing keyword tables: opening and replacing the file,
 * cleaning or refusing text that would break the format, and converting numbered texts both ways.
 * readNumberedTexts takes in what formatNumberedTexts puts out, a header line followed by a
 * START_TEXT block. Failures to open go to the diagnostic log, while a refused text or a failed
 * save is shown to the operator in a box.
 */
#include "OrrinServer/TableFiles.h"

#include <cstring>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/KeywordReader.h"

namespace {

const char* const SAVE_ERROR_TEXT =
    "Error could not Save File.\nPlease check the file for ReadOnly Attibutes";

bool hasLineStarting(const std::string& text, const char* keyword) {
    size_t start = 0;
    // The test includes start == size, where substr gives an empty string instead of throwing;
    // this covers an empty text and one that ends with a line break.
    while (start <= text.size()) {
        if (lineStartsWith(text.substr(start), keyword)) return true;
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return false;
}

}  // namespace

std::string singleLine(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s)
        if (ch != '\n' && ch != '\r') out += ch;
    return out;
}

bool replaceTableFile(const std::string& name, const std::string& contents) {
    std::string path = fullPath(name.c_str());
    // An empty path counts as failure and nothing is written.
    return !path.empty() && writeFileAtomically(path, contents.data(), contents.size());
}

void showSaveError() {
    operatorUi().messageBox(SAVE_ERROR_TEXT, "Save Error", BoxButtons::Ok);
}

bool textFitsBlock(const std::string& text, const char* endKeyword) {
    if (!hasLineStarting(text, endKeyword)) return true;
    operatorUi().messageBox(std::string("A line of the text may not begin with ") + endKeyword + ".",
                            "Text Error", BoxButtons::Ok, BoxIcon::Warning);
    return false;
}

FILE* openPageTable(const std::string& name) {
    FILE* f = openTableFile(name.c_str());
    if (!f) diagOut("Failed to open %s\n", name.c_str());
    return f;
}

bool readNumberedTexts(const std::string& name, const char* header, int lineLimit, int pieceLimit,
                       std::vector<std::string>& out, int& headers) {
    FILE* f = openPageTable(name);
    if (!f) return false;
    KeywordReader r(f);
    const size_t numberAt = std::strlen(header);
    std::string line;
    while (r.readLine(line, lineLimit)) {
        if (lineStartsWith(line, header)) {
            int n = 0;
            // The number only has to be there; its value is dropped, and the texts keep their
            // order in the file.
            if (!readNumberAt(line, numberAt, n)) break;
            ++headers;
        } else if (lineStartsWith(line, "START_TEXT")) {
            std::string text;
            // A block without its end stops the reading, but the texts before it stay in out and
            // the result is still true.
            if (!r.readTextBlock(text, "END_TEXT", pieceLimit)) break;
            out.push_back(text);
        }
    }
    std::fclose(f);
    return true;
}

std::string formatNumberedTexts(const char* header, int firstNumber, const std::vector<std::string>& texts) {
    std::string s;
    for (size_t k = 0; k < texts.size(); ++k) {
        s += std::string(header) + " " + std::to_string(firstNumber + static_cast<int>(k)) + "\n";
        s += "START_TEXT\n" + texts[k] + "\nEND_TEXT\n";
    }
    return s;
}
