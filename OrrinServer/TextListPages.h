// The NPC Text, Riddles and World Info pages without the toolkit.
//
// The first two edit a numbered list of texts kept in a keyword text file under "table\": the
// list box shows Text#1 / Riddle#1 ... in file order, whatever numbers the file gave them, and
// Save writes them numbered from 900 (NPC texts) or from 1 (riddles), which are the numbers the
// world looks them up by at its next start. A text reaches the file only through Save and
// Delete All; ReLoad drops what was not saved.
//
// Files are written through AtomicFile: a failed Save shows the "Save Error" box and leaves the
// old file and the list as they were. A text with a line that begins with END_TEXT would end its
// block early in every reader, so Add and Modify refuse it with a box; single-line fields (an
// answer, the quest receiver's texts) lose their line breaks.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "OrrinServer/ConsoleState.h"
#include "OrrinServer/PageControls.h"
#include "OrrinServer/TableFiles.h"

namespace text_list_ids {
constexpr int LIST = 1019, NPC_TEXT = 1012, RIDDLE_TEXT = 1008, RIDDLE_ANSWER = 1010;
constexpr int QUEST_RECEIVER_1 = 1008, QUEST_RECEIVER_2 = 1009, QUEST_RECEIVER_3 = 1010;
constexpr int ADD = 1056, MODIFY = 1057, DELETE = 1058, DELETE_ALL = 1059, RELOAD = 1054, SAVE = 1055;
}  // namespace text_list_ids

namespace world_info_ids {
constexpr int GM_NAME = 1010, GM_EMAIL = 1011, WEB_PAGE = 1014, WORLD_INFO = 1008, MESSAGE_OF_THE_DAY = 1012;
// Both multi-line edits stop at this many characters.
constexpr int TEXT_LIMIT = 512;
}  // namespace world_info_ids

struct ListedText {
    std::string text;
    std::string answer;  // riddles only
};

// "table\NpcText.txt": TEXT# n, START_TEXT, the text, END_TEXT.
struct NpcTextFile {
    static constexpr const char* NAME = "table\\NpcText.txt";
    static constexpr int FIRST_NUMBER = 900;
    // The texts in file order; false ("Failed to open %s\n") when the file cannot be opened.
    // A TEXT# line without a number ends the reading; a text cut off by the end of the file is
    // dropped. headers counts the TEXT# lines.
    static bool read(const std::string& name, std::vector<ListedText>& out, int& headers);
    static bool write(const std::string& name, const std::vector<ListedText>& texts);
};

// "table\Riddles.txt": RIDDLE# n, RIDDLE_ANSWER answer, START_TEXT, the text, END_TEXT.
struct RiddleFile {
    static constexpr const char* NAME = "table\\Riddles.txt";
    // Texts and answers are read independently and paired by position: a riddle without an
    // answer line gets "", an answer beyond the last text is dropped.
    static bool read(const std::string& name, std::vector<ListedText>& out, int& headers);
    static bool write(const std::string& name, const std::vector<ListedText>& riddles);
};

// The list, the selection and the edits of one text list page.
class TextListPageModel {
public:
    // Page-wide: the first activation reads the file; later ones do nothing.
    void activate(PageControls& c);
    // Selection change or double click.
    void select(PageControls& c);
    void add(PageControls& c);
    void modify(PageControls& c);
    void remove(PageControls& c);
    void deleteAll(PageControls& c);
    void reload(PageControls& c);
    // True when the file was replaced; otherwise the "Save Error" box.
    bool save();

    const std::vector<ListedText>& texts() const { return texts_; }
    int headers() const { return headers_; }
    bool activated() const { return activated_; }

    // Test seam and settings: the file the page reads and writes.
    std::string fileName;

protected:
    TextListPageModel(std::string fileName, const char* labelFormat, int textId, int answerId);
    virtual ~TextListPageModel() = default;
    virtual bool readFile(std::vector<ListedText>& out, int& headers) = 0;
    virtual bool writeFile(const std::vector<ListedText>& texts) = 0;
    // Edits into the page's strings, and back.
    virtual void take(const PageControls& c);
    virtual void push(PageControls& c) const;

private:
    int selected(const PageControls& c, bool fallBackToFirst) const;
    void readAndShow(PageControls& c);
    void fillList(PageControls& c) const;
    bool acceptable(const ListedText& t) const;

    const char* labelFormat_;
    int textId_;
    int answerId_;
    std::vector<ListedText> texts_;
    ListedText edit_;
    int headers_ = 0;
    bool activated_ = false;
};

class NpcTextPageModel : public TextListPageModel {
public:
    // The quest receiver's three texts live in the console state, which "Start Server" and the
    // settings file read.
    explicit NpcTextPageModel(NpcTextFields& fields);
    // Leaving the page: the edits into the strings.
    void deactivate(const PageControls& c) { take(c); }

protected:
    bool readFile(std::vector<ListedText>& out, int& headers) override;
    bool writeFile(const std::vector<ListedText>& texts) override;
    void take(const PageControls& c) override;
    void push(PageControls& c) const override;

private:
    NpcTextFields& fields_;
};

class RiddlesPageModel : public TextListPageModel {
public:
    RiddlesPageModel();

protected:
    bool readFile(std::vector<ListedText>& out, int& headers) override;
    bool writeFile(const std::vector<ListedText>& texts) override;
};

// Entering the World Info page shows the stored texts; leaving it stores what the edits hold.
struct WorldInfoModel {
    static void push(const WorldInfoFields& f, PageControls& c);
    static void pull(const PageControls& c, WorldInfoFields& f);
};
