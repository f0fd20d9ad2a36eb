// The client's two fixed tables, kept in this one place: the file of every sound id and the file
// of every picture-table slot, both as the program spells them (backslashes, relative to the
// data folder; picture tables relative to its "Pshapes" folder). The asset generator writes its
// placeholder set from the same tables.
#pragma once

#include <string>

namespace client_tables {

constexpr int SOUND_COUNT = 148;  // ids 0..147
constexpr int FIRST_MUSIC = 19, LAST_MUSIC = 24;
constexpr int NO_SOUND = 25;  // the one id without a file

constexpr int SLOT_COUNT = 1530;  // slots 0..1529
constexpr int FILE_SLOTS = 1529;  // slots 0..1528 have a file
constexpr int FIRST_CHAR_SLOT = 287, FIRST_NPC_SLOT = 1241;

// "sounds\player\swish1.wav"; empty for an id without a file.
std::string soundName(int id);
// "Wrld\scrub.ptb", "Char\char0000.ptb", "Npc\npc0000.ptb"; empty for a slot without a file.
std::string slotName(int slot);

}  // namespace client_tables
