/*
 * Turns sound ids and picture-table slots into relative file names. Sound ids are positions in a
 * list that is unpacked from the folder table on first use, while slots are matched against ranges
 * whose names are formatted on demand. Both lookups return an empty string for a number they do
 * not know, and soundFile and shapeTableFile in ClientGlobals test for that before adding a
 * folder. Position is meaning in both tables, so an entry that moves changes what the numbers used
 * elsewhere in the client refer to.
 */
#include "OrrinClient/ClientTables.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace client_tables {
namespace {

// Sound ids run on from 0 through these folders in order; "-" is the id without a file.
struct SoundFolder {
    const char* folder;
    // Names without folder or extension, split at white space. Adjacent literals join with nothing
    // between them, so each piece except the last must end in a space, or two names fuse into one
    // and later ids shift.
    const char* files;
};
// Adding or removing a name anywhere but at the end renumbers the ids after it. The first folder
// has 19 names, ids 0 to 18, so track1 is 19, track6 is 24 and the dash takes 25. FIRST_MUSIC and
// LAST_MUSIC, and the ids 120 and 124 in startObjectSound, depend on this order.
const SoundFolder SOUND_FOLDERS[] = {
    {"sounds\\player",
     "swish1 swish2 swish3 lwalk1 rwalk1 lwalk2 rwalk2 lwalk3 rwalk3 lwalk4 rwalk4 lwalk5 rwalk5 lwalk7 "
     "rwalk7 "
     "mchant mchant2 fchant fchant2"},
    {"sounds\\music", "track1 track2 track3 track4 track5 track6"},
    {"", "-"},
    {"sounds\\doorways", "citygo citystoplp dungeongo dungeonstoplp"},
    {"sounds\\interface", "button moveinventory screenclose"},
    {"sounds\\merchant", "buy drop exchange place sell"},
    {"sounds\\monsters",
     "brognabdie brognabgen crackler1 crackler2 dragondie dragondie2 dragondie3 dragondie4 dragongen "
     "eartheldie "
     "earthelgen floaterdie floatergen gargoyledie gargoylegen gouldie goulgen giantdie giantgen hammetdie "
     "hammetgen kobolddie koboldgen lichdie lichgen nitdie nitgen ogredie ogregen scevandie scevangen "
     "skeletondie skeletongen slapperdie slappergen swegledie sweglegen vampiredie vampiregen whirlwinddie "
     "whirlwindgen ynglingdie ynglinggen zombiedie zombie"},
    {"sounds\\pickup",
     "chatreceive chatsent drinkbad drinkbad1 drinkgood drinkgood1 joinfamily levelgained pickup readscroll "
     "vote"},
    {"sounds\\Player",
     "blunthit blunthit1 bow drawsword die1 die2 die3 die4 fdie1 fdie2 mdie1 mdie2 returnsword swordhit "
     "swordhit1 swordhit2 swordhit3 frecoil frecoil2 mrecoil mrecoil2"},
    {"sounds\\quest", "questaccept questcomplete"},
    {"sounds\\objects",
     "fireplace fireplace1 fireplace2 flag flag1 flag2 flag3 fountain fountain1 teleporter teleporter1 "
     "teleporter2"},
    {"sounds\\spells",
     "ballightning burstlight burstspark colorflash fireball flames gascloudg gascloudp glow insectswarm "
     "lightningbolt meteorstrike sonicwave thunderclouds tornadolg tornadosm twinklight twinklight1 vines"},
};

// The list is built on the first call and kept for the life of the process. The dash becomes an
// empty string instead of being skipped, which keeps the ids after it in place.
const std::vector<std::string>& sounds() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t;
        for (const SoundFolder& f : SOUND_FOLDERS) {
            std::istringstream words(f.files);
            std::string w;
            while (words >> w)
                t.push_back(w == "-" ? std::string() : std::string(f.folder) + "\\" + w + ".wav");
        }
        return t;
    }();
    return table;
}

// Consecutive slots with consecutive numbers in their names.
struct NamedRange {
    // Both ends belong to the range; a single slot has them equal.
    int first, last;
    const char* pattern;  // one %02d or %d for a range
    int start;            // the number in the first slot's name
};

// Rows are searched from the top and the first match wins, so ranges must not overlap. Some slot
// numbers are also written out elsewhere: the house ranges in houseOf, and 70, 71 and 73 in
// animateMapShape and startObjectSound. Moving one of those rows means changing that code too.
// Where the pattern has no place for a number, start has no effect.
const NamedRange NAMED[] = {
    {0, 0, "Misc\\treasure", 0},
    {1, 1, "Wrld\\grassdirt", 0},
    {2, 2, "Wrld\\scrub.ptb", 0},
    {3, 3, "Wrld\\stoney", 0},
    {4, 4, "Wrld\\dirtroad", 0},
    {5, 5, "Wrld\\trail", 0},
    {6, 6, "Wrld\\stream", 0},
    {7, 7, "Wrld\\stoneystr", 0},
    {8, 8, "Wrld\\lakeshore", 0},
    {9, 9, "Wrld\\worldedge", 0},
    {10, 10, "Wrld\\cliffedge", 0},
    {11, 11, "Wrld\\cavemouth", 0},
    {12, 12, "Wrld\\cavestr", 0},
    {13, 13, "Wrld\\cavepool", 0},
    {14, 14, "Wrld\\cavernf", 0},
    {15, 15, "Wrld\\cavernw", 0},
    {16, 16, "Wrld\\stalag", 0},
    {17, 17, "Wrld\\boulder", 0},
    {18, 18, "Wrld\\bushes", 0},
    {19, 19, "Wrld\\tree", 0},
    {20, 20, "Wrld\\monolith", 0},
    {21, 21, "Wrld\\stonehenge", 0},
    {22, 22, "Wrld\\bridges", 0},
    {23, 23, "Wrld\\woodfence", 0},
    {24, 24, "Wrld\\stoneyw", 0},
    {25, 25, "Wrld\\hedgew", 0},
    {26, 26, "Wrld\\greatsq", 0},
    {27, 27, "Wrld\\palace", 0},
    {28, 28, "Wrld\\arena", 0},
    {29, 50, "Wrld\\house%02d", 1},
    {51, 62, "Wrld\\floor%02d", 1},
    {63, 69, "Wrld\\extra%02d", 1},
    {70, 70, "Wrld\\shortFlags", 0},
    {71, 71, "Wrld\\tallFlags", 0},
    {72, 72, "Wrld\\extra10", 0},
    {73, 73, "Wrld\\fountains", 0},
    {74, 74, "Wrld\\wells", 0},
    {75, 75, "Wrld\\stairs", 0},
    {76, 76, "Wrld\\citywalls", 0},
    {77, 77, "Wrld\\forest", 0},
    {78, 78, "Misc\\miscobj", 0},
    {79, 79, "Wrld\\Ruins01_0", 0},
    {80, 80, "Wrld\\Ruins01_A", 0},
    {81, 81, "Wrld\\Ruins01_B", 0},
    {82, 82, "Wrld\\Ruins01_C", 0},
    {83, 83, "Wrld\\Ruins04_0", 0},
    {84, 84, "Wrld\\Ruins04_A", 0},
    {85, 85, "Wrld\\Ruins04_B", 0},
    {86, 86, "Wrld\\Ruins04_C", 0},
    {87, 87, "Wrld\\Ruins06_0", 0},
    {88, 88, "Wrld\\Ruins06_A", 0},
    {89, 89, "Wrld\\Ruins06_B", 0},
    {90, 90, "Wrld\\Ruins06_C", 0},
    {91, 91, "Wrld\\Ruins95_0", 0},
    {92, 92, "Wrld\\Ruins95_A", 0},
    {93, 93, "Wrld\\Ruins95_B", 0},
    {94, 101, "Wrld\\sidewalk%02d", 1},
    {102, 123, "Wrld\\house%02da", 1},
    {124, 145, "Wrld\\house%02db", 1},
    {146, 167, "Wrld\\house%02dc", 1},
    {168, 168, "Wrld\\pottery", 0},
    {169, 169, "Wrld\\crates", 0},
    {170, 170, "Wrld\\bridgefloor", 0},
    {171, 171, "Wrld\\bridgerail", 0},
    {172, 172, "Wrld\\Ruins95_C", 0},
    {173, 173, "Wrld\\Ruins10_0", 0},
    {174, 174, "Wrld\\Ruins10_A", 0},
    {175, 175, "Wrld\\Ruins10_B", 0},
    {176, 176, "Wrld\\Ruins10_C", 0},
    {177, 177, "Wrld\\Ruins11_0", 0},
    {178, 178, "Wrld\\Ruins11_A", 0},
    {179, 179, "Misc\\maxmapeditor", 0},
    {180, 180, "Misc\\colored", 0},
    {181, 181, "Misc\\tlist", 0},
    {182, 182, "Misc\\mainscr", 0},
    {183, 183, "Misc\\cstat", 0},
    {184, 184, "Misc\\options", 0},
    {185, 185, "Misc\\heroscr", 0},
    {186, 186, "Misc\\buysell", 0},
    {187, 187, "Misc\\arrow", 0},
    {188, 188, "npc\\npcfirst", 0},
    {189, 189, "Misc\\dialogs", 0},
    {190, 190, "Misc\\objects50", 0},
    {191, 191, "Misc\\backpack", 0},
    {192, 192, "Misc\\objects24", 0},
    {193, 193, "Misc\\scrollbars", 0},
    {194, 194, "Misc\\faces", 0},
    {195, 195, "Misc\\objects36", 0},
    {196, 196, "Misc\\SpellOrb01", 0},
    {197, 197, "Misc\\Startscr", 0},
    {198, 198, "Misc\\CharLoad", 0},
    {199, 199, "Misc\\CharPrj", 0},
    {200, 200, "Misc\\FFace", 0},
    {201, 201, "Misc\\MFace", 0},
    {202, 202, "Misc\\FFace1", 0},
    {203, 203, "Misc\\MFace1", 0},
    {204, 204, "Misc\\SkillStat", 0},
    {205, 205, "Misc\\Chars", 0},
    {206, 206, "Misc\\Tornado", 0},
    {207, 207, "Misc\\Burst_Red", 0},
    {208, 215, "Misc\\Twink_Light_%d", 1},
    {216, 219, "Misc\\Burst_Light_%d", 1},
    {220, 220, "Misc\\Lightning_Blt", 0},
    {221, 221, "Misc\\Thunderclouds_1", 0},
    {222, 222, "Misc\\Thunderclouds_2", 0},
    {223, 226, "Misc\\P_Gas_Cloud_%d", 1},
    {227, 230, "Misc\\Tornado_%d", 1},
    {231, 238, "Misc\\Glow_%d", 1},
    {239, 246, "Misc\\Ball_Light_%d", 1},
    {247, 250, "Misc\\Sonic_Wave_%d", 1},
    {251, 254, "Misc\\Burst_Sparks_%d", 1},
    {255, 255, "Misc\\Vines", 0},
    {256, 259, "Misc\\Gas_Cloud_%d", 1},
    {260, 260, "Misc\\Fireball_1", 0},
    {261, 261, "Misc\\Fireball_2", 0},
    {262, 265, "Misc\\Flames_%d", 1},
    {266, 266, "Misc\\Meteor", 0},
    {267, 269, "Misc\\Insect_Swarm_%d", 1},
    {270, 277, "Misc\\Screen_Flash_%d", 1},
    {278, 280, "Misc\\Area_of_effect_%d", 1},
    {281, 281, "Misc\\objects24b", 0},
    {282, 282, "Misc\\objectsQ24", 0},
    {283, 283, "Misc\\objectsQ24b", 0},
    {284, 284, "Misc\\objectsQ36", 0},
    {285, 285, "Misc\\objectsQ50", 0},
    {286, 286, "Misc\\transport", 0},
};

}  // namespace

// An id out of range and the id without a file both give an empty string, so soundFile reports
// them alike.
std::string soundName(int id) {
    if (id < 0 || id >= static_cast<int>(sounds().size())) return {};
    return sounds()[static_cast<size_t>(id)];
}

std::string slotName(int slot) {
    char buf[64];
    if (slot < 0 || slot >= FILE_SLOTS) return {};
    // The NPC slots are tested first because they would also pass the character test that follows.
    // Numbers are padded to four digits: FIRST_NPC_SLOT + 7 gives npc0007.ptb.
    if (slot >= FIRST_NPC_SLOT) {
        std::snprintf(buf, sizeof buf, "Npc\\npc%04d.ptb", slot - FIRST_NPC_SLOT);
        return buf;
    }
    if (slot >= FIRST_CHAR_SLOT) {
        std::snprintf(buf, sizeof buf, "Char\\char%04d.ptb", slot - FIRST_CHAR_SLOT);
        return buf;
    }
    for (const NamedRange& r : NAMED) {
        if (slot < r.first || slot > r.last) continue;
        // In the row from 223 to 226 with start 1, slot 225 gives 225 - 223 + 1 = 3 and so
        // P_Gas_Cloud_3. A pattern without a place for the number is passed one all the same, and
        // snprintf ignores it.
        std::snprintf(buf, sizeof buf, r.pattern, slot - r.first + r.start);
        // The scrub row already carries its extension, and the test for a dot keeps it from
        // getting a second one. A new pattern with a dot anywhere in it must therefore spell out
        // its own extension.
        return std::strchr(buf, '.') ? std::string(buf) : std::string(buf) + ".ptb";
    }
    // Reached only by a slot below FIRST_CHAR_SLOT that no row covers; shapeTableFile then yields
    // an empty path for it.
    return {};
}

}  // namespace client_tables
