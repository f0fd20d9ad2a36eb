// Item records in character files and item descriptions in messages, byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgBuffer.h"
#include "server/heroes/items/BodyItem.h"
#include "server/heroes/items/Gem.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/QuestItem.h"
#include "server/heroes/items/Treasure.h"
#include "server/heroes/items/Weapon.h"
#include "tests/server/heroes/ItemFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Big-endian ints and plain-file strings, as the file helpers write them.
struct Bytes {
    std::vector<unsigned char> b;
    // Going through unsigned keeps the shifts well defined for negative values: -1 becomes four
    // bytes 0xFF.
    Bytes& i(int v) {
        const unsigned u = static_cast<unsigned>(v);
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(u >> s));
        return *this;
    }
    // The size counts the closing NUL, which is stored as well: "None" becomes the int 5 and then
    // five bytes.
    Bytes& s(const char* text) {
        const int n = static_cast<int>(std::strlen(text)) + 1;
        i(n);
        b.insert(b.end(), text, text + n);
        return *this;
    }
};

// A memory file: what the items write, read back from the start.
struct MemFile {
    MemFile() : f(std::tmpfile()) {}
    ~MemFile() { std::fclose(f); }
    // Takes the position after the last write as the size, so call it before any rewind. The
    // rewind here turns the stream from writing to reading. Afterwards the position is at the end
    // again, which is why the tests rewind before load().
    std::vector<unsigned char> bytes() {
        std::fflush(f);
        const long n = std::ftell(f);
        std::vector<unsigned char> out(static_cast<size_t>(n));
        std::rewind(f);
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
        return out;
    }
    FILE* f;
};

// The character file's three ints ahead of a record, then the item's own record.
void store(const Treasure& item, FILE* f) {
    // These ints come first because load() has to know which class to build before there is an
    // object whose read() can take the rest.
    writeFileInt(item.getType(), f);
    writeFileInt(item.getSubtype(), f);
    writeFileInt(item.getUniqueNumber(), f);
    ASSERT_TRUE(item.write(f));
}

// Reads the three ints and builds the item as the character file code does.
std::unique_ptr<Treasure> load(FILE* f, bool* accepted = nullptr) {
    // Separate statements fix the order of the reads; as arguments of one call they could run in
    // any order.
    const int kind = readFileInt(f);
    const int subtype = readFileInt(f);
    const int unique = readFileInt(f);
    std::unique_ptr<Treasure> item(Treasure::createFromFile(0, nullptr, 0, 0, kind, subtype, unique));
    // The item is returned even when read() refuses the record; only accepted tells the two cases
    // apart.
    const bool ok = item->read(f);
    if (accepted) *accepted = ok;
    return item;
}

// Reads count ints starting at byte offset from. Messages hold them low byte first, unlike the
// files. The top byte is shifted as unsigned because 0x80 or more would not fit a signed int
// there.
std::vector<int> ints(const MsgBuffer& b, int from, int count) {
    std::vector<int> out;
    for (int k = 0; k < count; ++k) {
        const unsigned char* p = b.payload() + from + 4 * k;
        out.push_back(static_cast<int>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24));
    }
    return out;
}

class ItemRecordTest : public ItemFixture {};

TEST_F(ItemRecordTest, GoldPileRecordIsByteExact) {
    Gold gold(1, nullptr, 0);
    gold.setAmount(2500);
    gold.setQuality(3);
    MemFile file;
    store(gold, file.f);
    Bytes expected;
    // The first three ints are those of store(). After a -1 the record repeats kind and subtype,
    // then holds quality, picture, unique number and name; the amount is what gold adds.
    expected.i(14).i(0).i(0).i(-1).i(14).i(0).i(3).i(gold.getGraphic()).i(0).s("None").i(2500);
    EXPECT_EQ(file.bytes(), expected.b);
    std::rewind(file.f);
    auto back = load(file.f);
    EXPECT_EQ(back->getAmount(), 2500);
    EXPECT_EQ(back->getGraphic(), gold.getGraphic());
}

TEST_F(ItemRecordTest, SpellGemHasNoBlockAndGetsFreshCharges) {
    setSpell(42, 0, 1);
    server().gemCharges = 5;
    Gem gem(1, nullptr, 0, T_GEM, 42);
    gem.setCharges(1);
    MemFile file;
    store(gem, file.f);
    Bytes expected;
    // After the name come spell, gem kind and spellbook key. The charges are not among them, so
    // the 1 set above is lost and the reloaded gem takes the server's current 7.
    expected.i(13).i(0).i(0).i(-1).i(13).i(0).i(0).i(gem.getGraphic()).i(0).s("None").i(42).i(13).i(42);
    EXPECT_EQ(file.bytes(), expected.b);
    server().gemCharges = 7;
    std::rewind(file.f);
    auto back = load(file.f);
    Gem* g = back->asGem();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getSpell(), 42);
    EXPECT_EQ(g->getGemKind(), 13);
    EXPECT_EQ(g->getSpellbookKey(), 42);
    EXPECT_EQ(g->getCharges(), 7);
}

TEST_F(ItemRecordTest, LongSwordKeepsIndexBlockAndItsOneBonus) {
    addItemRows({{1, 3, 2, 0, 1, 0, 0, 0, 0, 0, 0, 4, 2, 6}});
    ScriptedRandom r;
    r.push(0);  // the constructor roll: row 0
    EdgedWeapon sword(1, nullptr, 0, 4);
    sword.setQuality(2);
    sword.setName("Widow's Edge");
    sword.setUniqueNumber(9);
    // The bonus has to be in the block before it is stored: 2 comes from the table row, 20 from
    // subtype 4 and 2 from quality 2.
    sword.describe();  // strength 2 + 20 + 2
    ASSERT_EQ(sword.strength, 24);
    MemFile file;
    store(sword, file.f);
    Bytes expected;
    expected.i(0).i(4).i(9).i(-1).i(0).i(4).i(2).i(82).i(9).s("Widow's Edge").i(4);
    // The block is 15 ints long and closes with its own copies of kind, subtype and quality: 0, 4,
    // 2.
    expected.i(0).i(3).i(24).i(0).i(1).i(0).i(0).i(0).i(0).i(4).i(2).i(6).i(0).i(4).i(2);
    EXPECT_EQ(file.bytes(), expected.b);

    std::rewind(file.f);
    auto back = load(file.f);
    Weapon* w = back->asWeapon();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getWeaponIndex(), 4);
    EXPECT_EQ(w->kindCopy, 0);
    EXPECT_EQ(back->describe().modifiers[1], 24) << "no second bonus after a read";
    EXPECT_STREQ(back->getName().getText(), "Widow's Edge");
    EXPECT_EQ(back->getUniqueNumber(), 9);
}

TEST_F(ItemRecordTest, DescriptionsAreByteExact) {
    setSpell(34, 2, 6);
    ScriptedRandom r;
    // The constructor uses up the first two draws and the first description the third, so all
    // three must be queued before the potion is made.
    r.push({1, 0, 3});  // spell 34, picture 27, price 60 + 30 + 120
    Gem potion(1, nullptr, 0, T_POTION);
    MsgBuffer b;
    b.putByte(44);
    potion.writeDescription(b);
    const std::vector<int> expected = {12, 34, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 210};
    // The 17 ints take 68 bytes after the one byte in front, so the text's size starts at byte 69
    // and the text itself at 73.
    EXPECT_EQ(ints(b, 1, 17), expected);
    // The text: its size with the NUL, then "None".
    EXPECT_EQ(ints(b, 1 + 68, 1), std::vector<int>{5});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.payload()) + 73), "None");
    EXPECT_EQ(b.getLength(), 1 + 68 + 4 + 5);
    EXPECT_EQ(potion.describe().value, 210) << "the drawn price is kept";

    QuestItem quest(1, nullptr, 0);
    quest.setQuestItemName("Silver Chalice");
    quest.init(60);
    MsgBuffer qb;
    quest.writeDescription(qb);
    EXPECT_EQ(ints(qb, 0, 1)[0], T_QUEST_ITEM);
    EXPECT_EQ(ints(qb, 68, 1)[0], 15);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(qb.payload()) + 72), "Silver Chalice");
    EXPECT_EQ(qb.getLength(), 68 + 4 + 15) << "the quest name ends the record";

    Gold gold(0, nullptr, 0);
    gold.setAmount(77);
    const ItemRecord g = gold.describe();
    EXPECT_EQ(g.amount, 77);
    EXPECT_EQ(g.value, 77);
}

TEST_F(ItemRecordTest, FirstDescriptionOfArmourFixesItsBonusBeforeThePush) {
    Armor armor(1, nullptr, 0, 6);
    armor.setQuality(5);
    MsgBuffer b;
    armor.writeDescription(b);
    // Int 9 holds the defense. Were the ints pushed before the bonus is added, the first message
    // would show less than the later ones.
    EXPECT_EQ(ints(b, 0, 17)[9], 47);
    EXPECT_EQ(armor.defense, 47);
}

TEST_F(ItemRecordTest, RecordsThatDoNotFitAreSkippedAndTheNextOneStillReads) {
    MemFile file;
    // Kind 16 builds Gold, but its record holds a weapon index and a block.
    Bytes classless;
    classless.i(16).i(2).i(0).i(-1).i(16).i(2).i(0).i(38).i(0).s("None").i(2);
    for (int k = 0; k < 15; ++k) classless.i(k);
    // An edited record: the kind says Ring, the stored part says Gold.
    Bytes mismatch;
    // The tail is a single int, as gold writes it. A ring that skipped a modifier block of its own
    // here would run into the helm's record, so the skip has to follow the stored kind.
    mismatch.i(10).i(0).i(0).i(-1).i(14).i(0).i(0).i(16).i(0).s("None").i(123);
    for (const Bytes* rec : {&classless, &mismatch}) {
        std::fwrite(rec->b.data(), 1, rec->b.size(), file.f);
    }
    Helm helm(1, nullptr, 0);
    helm.setQuality(4);
    store(helm, file.f);

    std::rewind(file.f);
    DiagCapture diag;
    bool ok = true;
    auto first = load(file.f, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(first->getType(), T_GOLD);
    auto second = load(file.f, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(second->getType(), T_RING);
    EXPECT_EQ(second->getQuality(), 0) << "a refused record writes nothing";
    // The helm reads correctly only if both refused records were consumed to their last byte.
    auto third = load(file.f, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(third->getType(), T_HELM);
    EXPECT_EQ(third->getQuality(), 4);
    EXPECT_EQ(diag.count("does not fit"), 2);
}

TEST_F(ItemRecordTest, OutOfRangeQualityAndSubtypeFromAFileIndexNoTable) {
    MemFile file;
    Bytes rec;
    rec.i(0).i(5000).i(0).i(-1).i(0).i(5000).i(-7).i(80).i(0).s("None").i(-3000000);
    for (int k = 0; k < 12; ++k) rec.i(0);
    // The block's copies of kind and subtype are out of range too, besides subtype 5000, quality
    // -7 and weapon index -3000000.
    rec.i(-99).i(-99).i(0);
    std::fwrite(rec.b.data(), 1, rec.b.size(), file.f);
    std::rewind(file.f);
    auto item = load(file.f);
    EXPECT_STREQ(item->getDisplayName().getText(), "Short Sword");
    EXPECT_EQ(item->asWeapon()->getDamage(), 6);
    const ItemRecord d = item->describe();
    EXPECT_EQ(d.value, 0);
    EXPECT_EQ(d.modifiers[1], 0) << "no base or quality bonus for values outside the tables";
}

}  // namespace
