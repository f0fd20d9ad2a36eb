/*
 * Turns a CharacterRecord into its file and back, field by field, through a small Writer and
 * Reader. The file has no tags or field names, so both directions must go through the fields in
 * exactly the same order; middleInts gives them one shared order for the long run of plain ints.
 * Writer gathers failures in a flag that is looked at once at the end, while reading guards itself
 * with bounded counts and end-of-file tests. The two path functions open the file and leave the
 * content to the stream functions.
 */
#include "server/heroes/CharacterFile.h"

#include <memory>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/FileIO.h"
#include "server/heroes/items/Treasure.h"

CharacterRecord::CharacterRecord() = default;

CharacterRecord::~CharacterRecord() {
    destroyItems();
}

Treasure* CharacterRecord::release(Treasure*& slot) {
    Treasure* item = slot;
    slot = nullptr;
    return item;
}

void CharacterRecord::destroyItems() {
    // Borrowed items are left to their owner. Owned ones go through release, which nulls the slot,
    // so a second call, as from the destructor after a refused read, deletes nothing twice.
    if (ownsItems) {
        for (Treasure*& item : equipment) delete release(item);
        for (Treasure*& item : backpack) delete release(item);
        for (Treasure*& item : spellbook) delete release(item);
    }
    spellbook.clear();
}

namespace {

// A character file a client can have read or written again and again.
DiagGate characterFileLines;

// Field order of the ints between the gender and the first marked place.
void middleInts(CharacterRecord& r, int* out[]) {
    int n = 0;
    for (int& v : r.base) out[n++] = &v;
    for (int* v :
         {&r.maxSpells, &r.magicSkillPerSpell, &r.level, &r.kills, &r.experience, &r.levelsUp,
          &r.pendingPoints, &r.nextLevel, &r.activeHand, &r.familyFlag, &r.creationChoice, &r.playerKills})
        out[n++] = v;
}
// The 10 base values and the 12 fields listed above. Callers size their arrays by this, so a field
// added there must be counted here, and it changes the file layout.
constexpr int MIDDLE_INTS = 22;

class Writer {
public:
    explicit Writer(FILE* f) : f_(f) {}
    // The write stands before ok_ in the expression, so it is tried even after a failure, and one
    // failure keeps ok_ false for good.
    void i(int v) { ok_ = writeFileInt(v, f_) == 1 && ok_; }
    void s(const QEL_String& text) { ok_ = text.write(f_) && ok_; }
    void mark(const MarkedPlaceRecord& m) {
        s(m.map);
        i(m.x);
        i(m.y);
    }
    // Kind, subtype and unique number (what the item factory needs), then the item's own record.
    void item(const Treasure& t) {
        i(t.getType());
        i(t.getSubtype());
        i(t.getUniqueNumber());
        ok_ = t.write(f_) && ok_;
    }
    void slot(const Treasure* t) {
        i(t ? 1 : 0);
        if (t) item(*t);
    }
    bool ok() const { return ok_; }

private:
    FILE* f_;
    bool ok_ = true;
};

class Reader {
public:
    Reader(FILE* f, bool withItems) : f_(f), withItems_(withItems) {}
    int i() { return readFileInt(f_); }
    void s(QEL_String& text) { text.read(f_); }
    void mark(MarkedPlaceRecord& m) {
        s(m.map);
        m.x = i();
        m.y = i();
    }
    // The item of one stored record; null when not kept (listing, or a record the item refuses).
    Treasure* item() {
        // Declarators in one declaration are evaluated left to right, which gives the order in the
        // file. As arguments of a call the three reads could happen in any order.
        const int kind = i(), subtype = i(), unique = i();
        std::unique_ptr<Treasure> t(Treasure::createFromFile(0, nullptr, 0, 0, kind, subtype, unique));
        if (!t) return nullptr;
        // The item is read even for a listing, because that moves the file on to the next field.
        // The unique_ptr destroys it when it isn't kept.
        if (!t->read(f_) || !withItems_) return nullptr;
        return t.release();
    }
    Treasure* slot() { return i() == 1 ? item() : nullptr; }
    // True only after a read has run into the end, not when the last byte has just been taken.
    bool atEnd() const { return feof(f_) != 0; }

private:
    FILE* f_;
    bool withItems_;
};

}  // namespace

bool writeCharacterRecord(FILE* f, const CharacterRecord& record, int version) {
    if (!f) return false;
    // middleInts hands out writable pointers to serve reading as well; here the record is only
    // read through them.
    CharacterRecord& r = const_cast<CharacterRecord&>(record);
    Writer w(f);
    w.s(r.name);
    w.s(r.familyName);
    w.i(r.heroClass);
    w.i(r.graphic);
    w.i(r.gender);
    int* middle[MIDDLE_INTS];
    middleInts(r, middle);
    for (int* v : middle) w.i(*v);
    w.mark(r.marks[0]);
    for (int v : r.clientValues) w.i(v);
    // The argument is written, not the record's own version field.
    w.i(version);
    // Both marks are written whatever the version, but the reader expects them only above
    // SINGLE_MARK_VERSION, so version must be at least 121 for the file to read back.
    w.mark(r.marks[1]);
    w.mark(r.marks[2]);
    for (const auto& skill : r.skills) {
        w.i(skill[0]);
        w.i(skill[1]);
    }
    w.i(r.questFlag == 1 ? 1 : 0);
    // Present only after a flag of 1; the reader skips the number in the same case.
    if (r.questFlag == 1) w.i(r.questNumber);
    for (const Treasure* t : r.equipment) w.slot(t);
    for (const Treasure* t : r.backpack) w.slot(t);
    int count = 0;
    // Null entries are left out of the count as well as of the loop below, so the two agree.
    for (const Treasure* t : r.spellbook) count += t ? 1 : 0;
    w.i(count);
    for (auto it = r.spellbook.rbegin(); it != r.spellbook.rend(); ++it)
        if (*it) w.item(**it);
    w.i(static_cast<int>(r.foundQuestItems.size()));
    for (const QEL_String& name : r.foundQuestItems) w.s(name);
    return w.ok();
}

bool readCharacterRecord(FILE* f, CharacterRecord& r, bool withItems, const char* what) {
    if (!f) return false;
    // Must come before ownsItems is set: a record that held borrowed items would otherwise delete
    // them.
    r.destroyItems();
    r.ownsItems = true;
    Reader rd(f, withItems);
    rd.s(r.name);
    rd.s(r.familyName);
    r.heroClass = rd.i();
    r.graphic = rd.i();
    r.gender = rd.i();
    int* middle[MIDDLE_INTS];
    middleInts(r, middle);
    for (int* v : middle) *v = rd.i();
    rd.mark(r.marks[0]);
    for (int& v : r.clientValues) v = rd.i();
    r.version = rd.i();
    if (r.version > CharacterRecord::SINGLE_MARK_VERSION) {
        rd.mark(r.marks[1]);
        rd.mark(r.marks[2]);
    }
    for (auto& skill : r.skills) {
        skill[0] = rd.i();
        skill[1] = rd.i();
    }
    r.questFlag = rd.i() == 1 ? 1 : 0;
    r.questNumber = r.questFlag ? rd.i() : 0;
    for (Treasure*& t : r.equipment) t = rd.slot();
    for (Treasure*& t : r.backpack) t = rd.slot();

    const int spells = rd.i();
    // A negative count passes and gives an empty list, as the loop below doesn't run. On refusal
    // the items are destroyed, but the plain fields already read stay in the record.
    if (spells > CharacterRecord::LIST_LIMIT) {
        characterFileLines.out("Character file %s is damaged: %d spellbook entries\n", what, spells);
        r.destroyItems();
        return false;
    }
    // Stored last entry first. Every entry is kept, also beyond what a spellbook holds: the
    // hero finds the extra ones a place.
    std::vector<Treasure*> stored;
    for (int k = 0; k < spells && !rd.atEnd(); ++k)
        if (Treasure* t = rd.item()) stored.push_back(t);
    // Turned round again: entries A B C are stored as C B A and come back as A B C.
    r.spellbook.assign(stored.rbegin(), stored.rend());

    const int found = rd.i();
    if (found > CharacterRecord::LIST_LIMIT) {
        characterFileLines.out("Character file %s is damaged: %d found quest items\n", what, found);
        r.destroyItems();
        return false;
    }
    r.foundQuestItems.clear();
    // The end-of-file test stops a shortened file from adding empty names up to the full count.
    for (int k = 0; k < found && !rd.atEnd(); ++k) {
        QEL_String name;
        rd.s(name);
        r.foundQuestItems.push_back(name);
    }
    return true;
}

bool readCharacterFile(const std::string& path, CharacterRecord& record, bool withItems) {
    // An empty path, as slotPath gives for a session that isn't logged in, counts as a file that
    // can't be opened.
    if (path.empty()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
    if (!f) return false;
    return readCharacterRecord(f.get(), record, withItems, path.c_str());
}

bool writeCharacterFile(const std::string& path, const CharacterRecord& record, int version, int mode) {
    if (path.empty()) return false;
    AtomicFile file;
    if (!file.open(path, true, mode)) return false;
    if (!writeCharacterRecord(file.file(), record, version)) {
        // A partly written record must not reach commit, which would put it in place of the
        // earlier file.
        file.abandon();
        characterFileLines.out("Could not write the character file %s\n", path.c_str());
        return false;
    }
    return file.commit();
}
