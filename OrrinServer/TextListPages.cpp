/*
 * Reads and writes the NPC text and riddle files and runs the list editing that both pages share.
 * The base model holds the texts and one edit buffer: take copies the page's controls into the
 * buffer, push copies it back, and the button handlers combine the two around a change to the
 * list. The derived models supply the file access, and the NPC one carries the quest receiver's
 * texts along by overriding take and push. World info has no list and is copied field by field.
 */
#include "OrrinServer/TextListPages.h"

#include <cstdio>

#include "platform/log/Diag.h"
#include "qel/foundation/KeywordReader.h"

namespace {

// Line limits of the pages' readers, in bytes with the terminating NUL.
constexpr int NPC_LINE_LIMIT = 6048;
constexpr int NPC_TEXT_PIECE_LIMIT = 2048;
constexpr int RIDDLE_LINE_LIMIT = 256;

}  // namespace

bool NpcTextFile::read(const std::string& name, std::vector<ListedText>& out, int& headers) {
    std::vector<std::string> texts;
    if (!readNumberedTexts(name, "TEXT#", NPC_LINE_LIMIT, NPC_TEXT_PIECE_LIMIT, texts, headers)) return false;
    for (std::string& t : texts) out.push_back({std::move(t), ""});
    return true;
}

// Numbers come from position alone: with three texts saved as 900, 901 and 902, removing the
// second makes the third 901 at the next save.
bool NpcTextFile::write(const std::string& name, const std::vector<ListedText>& texts) {
    std::vector<std::string> plain;
    for (const ListedText& t : texts) plain.push_back(t.text);
    return replaceTableFile(name, formatNumberedTexts("TEXT#", FIRST_NUMBER, plain));
}

// Appends to out and counts on from headers, so the caller clears both first, as readAndShow does.
// A broken header or block ends the loop, but the result is still true.
bool RiddleFile::read(const std::string& name, std::vector<ListedText>& out, int& headers) {
    FILE* f = openPageTable(name);
    if (!f) return false;
    KeywordReader r(f);
    std::vector<std::string> texts, answers;
    std::string line;
    while (r.readLine(line, RIDDLE_LINE_LIMIT)) {
        if (lineStartsWith(line, "RIDDLE#")) {
            int n = 0;
            if (!readNumberAt(line, 7, n)) break;
            ++headers;
        } else if (lineStartsWith(line, "RIDDLE_ANSWER ")) {
            std::string answer;
            if (readTextAt(line, 14, answer)) answers.push_back(answer);
        } else if (lineStartsWith(line, "START_TEXT")) {
            std::string text;
            // Leaves by break, not return, so that the file is still closed below.
            if (!r.readTextBlock(text, "END_TEXT", RIDDLE_LINE_LIMIT)) break;
            texts.push_back(text);
        }
    }
    std::fclose(f);
    for (size_t k = 0; k < texts.size(); ++k) out.push_back({texts[k], k < answers.size() ? answers[k] : ""});
    return true;
}

bool RiddleFile::write(const std::string& name, const std::vector<ListedText>& riddles) {
    std::string s;
    for (size_t k = 0; k < riddles.size(); ++k) {
        s += "RIDDLE# " + std::to_string(k + 1) + "\n";
        // A line break in the answer would put its rest on a line of its own, where the reader
        // looks for keywords.
        s += "RIDDLE_ANSWER " + singleLine(riddles[k].answer) + "\n";
        s += "START_TEXT\n" + riddles[k].text + "\nEND_TEXT\n";
    }
    return replaceTableFile(name, s);
}

// labelFormat is kept as a pointer, so it must outlive the model, and it must take exactly one
// int. A negative answerId means that the page has no answer field.
TextListPageModel::TextListPageModel(std::string name, const char* labelFormat, int textId, int answerId)
    : fileName(std::move(name)), labelFormat_(labelFormat), textId_(textId), answerId_(answerId) {}

void TextListPageModel::take(const PageControls& c) {
    edit_.text = c.textOf(textId_);
    if (answerId_ >= 0) edit_.answer = singleLine(c.textOf(answerId_));
}

void TextListPageModel::push(PageControls& c) const {
    c.text[textId_] = edit_.text;
    if (answerId_ >= 0) c.text[answerId_] = edit_.answer;
}

// With fallBackToFirst the result is 0 even for an empty list, so such callers must still compare
// it with the size of texts_. Without it, -1 tells the caller to do nothing.
int TextListPageModel::selected(const PageControls& c, bool fallBackToFirst) const {
    auto it = c.selection.find(text_list_ids::LIST);
    int sel = it == c.selection.end() ? -1 : it->second;
    if (sel < 0 || sel >= static_cast<int>(texts_.size())) {
        diagOut("Error in Sel = %d\n", -1);
        return fallBackToFirst ? 0 : -1;
    }
    return sel;
}

void TextListPageModel::fillList(PageControls& c) const {
    std::vector<std::string>& labels = c.entries[text_list_ids::LIST];
    labels.clear();
    char buf[32];
    for (size_t k = 0; k < texts_.size(); ++k) {
        std::snprintf(buf, sizeof buf, labelFormat_, static_cast<int>(k + 1));
        labels.push_back(buf);
    }
    // A caller that wants an entry selected must set it after this call.
    c.selection[text_list_ids::LIST] = -1;
}

void TextListPageModel::readAndShow(PageControls& c) {
    texts_.clear();
    headers_ = 0;
    readFile(texts_, headers_);
    fillList(c);
    if (!texts_.empty()) {
        edit_ = texts_[0];
        c.selection[text_list_ids::LIST] = 0;
    }
}

bool TextListPageModel::acceptable(const ListedText& t) const {
    return textFitsBlock(t.text, "END_TEXT");
}

void TextListPageModel::activate(PageControls& c) {
    if (activated_) return;
    activated_ = true;
    readAndShow(c);
    // Besides showing the text, this enters the ids into c.text; pullControls reads back only ids
    // it finds there.
    push(c);
}

void TextListPageModel::select(PageControls& c) {
    int sel = selected(c, true);
    if (sel < static_cast<int>(texts_.size())) edit_ = texts_[sel];
    push(c);
}

void TextListPageModel::add(PageControls& c) {
    take(c);
    if (!acceptable(edit_)) return;
    texts_.push_back(edit_);
    fillList(c);
    c.selection[text_list_ids::LIST] = static_cast<int>(texts_.size()) - 1;
    push(c);
}

void TextListPageModel::modify(PageControls& c) {
    int sel = selected(c, true);
    // The labels hold only positions, so replacing a text needs no refill of the list.
    take(c);
    // With no text there is nothing to replace.
    if (sel >= static_cast<int>(texts_.size()) || !acceptable(edit_)) return;
    texts_[sel] = edit_;
    push(c);
}

void TextListPageModel::remove(PageControls& c) {
    int sel = selected(c, false);
    if (sel < 0) return;
    texts_.erase(texts_.begin() + sel);
    headers_ = 0;
    // The later texts moved up by one, so the labels are rebuilt: of three texts, removing index 1
    // turns Text#3 into Text#2.
    fillList(c);
    if (!texts_.empty()) {
        edit_ = texts_[0];
        c.selection[text_list_ids::LIST] = 0;
    }
    push(c);
}

void TextListPageModel::reload(PageControls& c) {
    readAndShow(c);
    push(c);
}

// Writes the list, not the edits: text typed but not yet added or modified is left out.
bool TextListPageModel::save() {
    if (writeFile(texts_)) return true;
    showSaveError();
    return false;
}

// Unlike remove, this writes the file at once. If that fails, the list is already empty while the
// old file remains, so ReLoad brings the saved texts back.
void TextListPageModel::deleteAll(PageControls& c) {
    texts_.clear();
    fillList(c);
    push(c);
    save();
}

NpcTextPageModel::NpcTextPageModel(NpcTextFields& fields)
    : TextListPageModel(NpcTextFile::NAME, "Text#%d", text_list_ids::NPC_TEXT, -1), fields_(fields) {}

bool NpcTextPageModel::readFile(std::vector<ListedText>& out, int& headers) {
    return NpcTextFile::read(fileName, out, headers);
}

bool NpcTextPageModel::writeFile(const std::vector<ListedText>& texts) {
    return NpcTextFile::write(fileName, texts);
}

// The base handlers reach this through the virtual call, so Add and Modify store the receiver's
// texts too, even when the list text is then refused.
void NpcTextPageModel::take(const PageControls& c) {
    TextListPageModel::take(c);
    const int ids[3] = {text_list_ids::QUEST_RECEIVER_1, text_list_ids::QUEST_RECEIVER_2,
                        text_list_ids::QUEST_RECEIVER_3};
    for (int i = 0; i < 3; ++i) fields_.questReceiver[i] = singleLine(c.textOf(ids[i]));
}

void NpcTextPageModel::push(PageControls& c) const {
    TextListPageModel::push(c);
    const int ids[3] = {text_list_ids::QUEST_RECEIVER_1, text_list_ids::QUEST_RECEIVER_2,
                        text_list_ids::QUEST_RECEIVER_3};
    for (int i = 0; i < 3; ++i) c.text[ids[i]] = fields_.questReceiver[i];
}

RiddlesPageModel::RiddlesPageModel()
    : TextListPageModel(RiddleFile::NAME, "Riddle#%d", text_list_ids::RIDDLE_TEXT,
                        text_list_ids::RIDDLE_ANSWER) {}

bool RiddlesPageModel::readFile(std::vector<ListedText>& out, int& headers) {
    return RiddleFile::read(fileName, out, headers);
}

bool RiddlesPageModel::writeFile(const std::vector<ListedText>& texts) {
    return RiddleFile::write(fileName, texts);
}

// Must cover the same ids and fields as pull; a field left out of one of them would be shown but
// not stored, or the reverse.
void WorldInfoModel::push(const WorldInfoFields& f, PageControls& c) {
    using namespace world_info_ids;
    c.text[GM_NAME] = f.gmName;
    c.text[GM_EMAIL] = f.gmEmail;
    c.text[WEB_PAGE] = f.webPage;
    c.text[WORLD_INFO] = f.worldInfo;
    c.text[MESSAGE_OF_THE_DAY] = f.messageOfTheDay;
}

void WorldInfoModel::pull(const PageControls& c, WorldInfoFields& f) {
    using namespace world_info_ids;
    f.gmName = c.textOf(GM_NAME);
    f.gmEmail = c.textOf(GM_EMAIL);
    f.webPage = c.textOf(WEB_PAGE);
    f.worldInfo = c.textOf(WORLD_INFO);
    f.messageOfTheDay = c.textOf(MESSAGE_OF_THE_DAY);
}
