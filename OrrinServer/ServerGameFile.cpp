/*
 * Turns the console state into one string of bytes and back. The template walk names the fields in
 * file order and hands each to a writer or a reader, so both directions share one order. The
 * reader remembers its first failure, which lets decode run the whole walk and test once at the
 * end. The password takes a side path: encode protects it before the walk, and decode unprotects
 * it after. save and load add the file handling around these two.
 */
#include "OrrinServer/ServerGameFile.h"

#include <cstdio>
#include <cstring>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"
#include "platform/protect/DataProtector.h"
#include "platform/ui/OperatorUi.h"

void ArchiveWriter::putInt(int32_t v) {
    // The unsigned copy gives the shifts a plain bit pattern to work on: 258 is written as 02 01
    // 00 00, and -1 as four FF bytes.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void ArchiveWriter::putString(const std::string& s) {
    const size_t n = s.size();
    // A length of 254 takes one byte; 300 is written as FF 2C 01. In the two-byte field FF FF
    // announces the four-byte form, so lengths from 65534 up go there: 65534 becomes FF FF FF FE
    // FF 00 00.
    if (n < 0xFF) {
        out_.push_back(static_cast<char>(n));
    } else {
        out_.push_back(static_cast<char>(0xFF));
        if (n < 0xFFFE) {
            out_.push_back(static_cast<char>(n & 0xFF));
            out_.push_back(static_cast<char>(n >> 8));
        } else {
            out_.push_back(static_cast<char>(0xFF));
            out_.push_back(static_cast<char>(0xFF));
            putInt(static_cast<int32_t>(n));
        }
    }
    out_ += s;
}

// Takes all n bytes or none. A failure zeroes the output, leaves the position alone and makes
// every later take fail too, so callers may ignore the result and test ok() afterwards.
bool ArchiveReader::take(void* out, size_t n) {
    if (!ok_ || n > left()) {
        ok_ = false;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, in_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool ArchiveReader::getInt(int32_t& v) {
    unsigned char b[4];
    take(b, 4);
    // The top byte is widened to unsigned first, because 128 or more shifted by 24 does not fit a
    // signed int.
    v = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return ok_;
}

bool ArchiveReader::getString(std::string& s) {
    s.clear();
    unsigned char b1 = 0;
    take(&b1, 1);
    size_t n = b1;
    // A failed take leaves b1 at 0, so the longer forms are tried only after a real FF byte. FF 2C
    // 01 gives 0x2C + 0x01 * 256 = 300.
    if (b1 == 0xFF) {
        unsigned char b2[2] = {0, 0};
        take(b2, 2);
        n = b2[0] | (b2[1] << 8);
        if (n == 0xFFFF) {
            int32_t wide = 0;
            getInt(wide);
            n = static_cast<uint32_t>(wide);
        }
    }
    // A prefix promising more than the bytes left is a cut or malformed file.
    if (!ok_ || n > left()) {
        ok_ = false;
        return false;
    }
    s.assign(in_.data() + pos_, n);
    pos_ += n;
    return true;
}

namespace {

// One walk over the sequence serves both directions.
struct Out {
    ArchiveWriter& w;
    void operator()(int& v) { w.putInt(v); }
    void operator()(std::string& s) { w.putString(s); }
};
struct In {
    // A reference, because walk takes its Io by value: the copy must advance the same reader that
    // decode tests afterwards.
    ArchiveReader& r;
    void operator()(int& v) {
        int32_t x = 0;
        r.getInt(x);
        v = x;
    }
    void operator()(std::string& s) { r.getString(s); }
};

// The order of these calls is the file format. With no tags in the file, adding, dropping or
// swapping a call shifts every value after it when an existing file is read. The fields are taken
// as non-const because reading writes through them.
template <class Io>
void walk(Io io, ConsoleState& st, std::string& storedPassword) {
    ServerPageFields& sv = st.server;
    OptionsFields& o = st.options;
    WorldInfoFields& wi = st.worldInfo;
    io(sv.playersAllowed);
    io(storedPassword);
    io(sv.serverName);
    io(sv.baseDir);
    io(o.startMap);
    io(o.baseDirText);
    io(o.mapsDir);
    // The list holds pointers because a list of plain ints would hold copies, and a read would
    // fill those instead of the fields.
    for (int* v : {&o.minLevel,
                   &o.maxLevel,
                   &o.startX,
                   &o.startY,
                   &o.worldLevel,
                   &o.playerKilling,
                   &o.heroAttackTime,
                   &o.heroSpeed,
                   &o.bpRegenSeconds,
                   &o.manaRegenSeconds,
                   &o.monsterMoveTime1,
                   &o.monsterMoveTime2,
                   &o.monstersHeal,
                   &o.monsterMultiplier,
                   &o.panicPenaltyLevel,
                   &o.joinFamilyReward,
                   &o.leaveFamilyCost,
                   &o.killedDropSetting,
                   &o.dropAllWhenKilled,
                   &o.dropRandomWhenKilled,
                   &o.saveWhenKilled,
                   &o.saveOnDisconnect})
        io(*v);
    // The two treasure tables alternate row by row, game then monster, so TREASURE_ROWS is also
    // part of the format.
    for (int i = 0; i < TREASURE_ROWS; ++i) {
        io(o.gameTreasure[static_cast<size_t>(i)]);
        io(o.monsterTreasure[static_cast<size_t>(i)]);
    }
    for (std::string* s : {&wi.gmName, &wi.gmEmail, &wi.webPage, &wi.worldInfo, &wi.messageOfTheDay}) io(*s);
    // Stored for the second time; when reading, this later value replaces the one from the start
    // of the sequence.
    io(sv.playersAllowed);
    io(sv.port);
    io(o.cleanupPeriod);
    for (std::string& s : st.npcText.questReceiver) io(s);
    io(o.buyBackMaxPercent);
    io(o.buyBackMinPercent);
}

}  // namespace

std::string ServerGameFile::encode(const ConsoleState& state, DataProtector& protector) {
    // walk needs fields it may write to, and the caller's state is const. The password in the copy
    // is not written, as walk takes the stored form in its place.
    ConsoleState copy = state;
    std::string stored;
    if (!state.server.password.empty()) {
        if (auto p = protector.protect(state.server.password)) {
            stored = *p;
        } else {
            diagOut("The password could not be protected; it is not saved\n");
        }
    }
    ArchiveWriter w;
    walk(Out{w}, copy, stored);
    return w.bytes();
}

std::optional<ConsoleState> ServerGameFile::decode(const std::string& bytes, const ConsoleState& base,
                                                   DataProtector& protector, bool* passwordLost) {
    // Starting from base keeps the current value of every field that walk does not name, such as
    // the online clock.
    ConsoleState st = base;
    std::string stored;
    ArchiveReader r(bytes);
    walk(In{r}, st, stored);
    if (!r.ok()) return std::nullopt;
    if (passwordLost) *passwordLost = false;
    // The order of the tests matters. Unprotecting is tried first, and only when it fails does the
    // form of the bytes tell a lost password from a plain one.
    if (stored.empty()) {
        st.server.password.clear();
    } else if (auto plain = protector.unprotect(stored)) {
        st.server.password = *plain;
    } else if (DataProtector::looksProtected(stored)) {
        st.server.password.clear();
        if (passwordLost) *passwordLost = true;
    } else {
        st.server.password = stored;  // a file of the days before protection
    }
    return st;
}

bool ServerGameFile::save(const std::string& path, const ConsoleState& state, DataProtector& protector) {
    const std::string bytes = encode(state, protector);
    return writeFileAtomically(path, bytes.data(), bytes.size(), 0600);
}

SettingsLoadResult ServerGameFile::load(const std::string& path, ConsoleState& state,
                                        DataProtector& protector) {
    SettingsLoadResult result;
    FILE* f = std::fopen(path.c_str(), "rb");
    // The result starts out as Unreadable, so a file that cannot be opened is already reported
    // correctly.
    if (!f) return result;
    std::string bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    auto loaded = decode(bytes, state, protector, &result.passwordLost);
    if (!loaded) {
        result.outcome = SettingsLoad::Incomplete;
        return result;
    }
    state = *loaded;
    result.outcome = SettingsLoad::Loaded;
    return result;
}

std::string ServerGameFile::withExtension(const std::string& path) {
    return withDefaultExtension(path, "odv");
}
