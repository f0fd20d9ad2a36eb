// Sound ids to files, and what the client plays through the sound engine.
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientTables.h"
#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/Random.h"

// stream is set before the lookup, so it has a value even when null is returned. The path shares
// fileBuffer_ with shapeTableFile and must be used before the next lookup.
const char* ClientGlobals::soundFile(int id, int& stream) {
    stream = id >= client_tables::FIRST_MUSIC && id <= client_tables::LAST_MUSIC ? 1 : 0;
    std::string name = client_tables::soundName(id);
    if (name.empty()) {
        diagOut("Error Could Not find Sound\n");
        return nullptr;
    }
    fileBuffer_ = fullPath(name.c_str());
    return fileBuffer_.c_str();
}

void ClientGlobals::playSound(int id) {
    int stream;
    const char* file = soundFile(id, stream);
    if (file && sound) sound->play(file);
}

void ClientGlobals::playSoundAt(int id, int x, int y) {
    int stream;
    const char* file = soundFile(id, stream);
    if (file && sound) sound->playAt(file, x, y);
}

void ClientGlobals::playLoopAt(int id, int x, int y) {
    int stream;
    const char* file = soundFile(id, stream);
    if (file && sound) sound->playLoopAt(file, id, x, y);
}

void ClientGlobals::playMusic(int id) {
    int stream;
    const char* file = soundFile(id, stream);
    // The file is resolved before the old stream is stopped, so an id without a file leaves the
    // current music playing.
    if (!file || !sound) return;
    sound->stopStream();
    sound->playStream(file);
}

void ClientGlobals::startObjectSound(int table, int, int x, int y) {
    // Counted through SOUND_FOLDERS, ids 120 to 123 are the four flag sounds and 124 is the first
    // fountain sound, matching the flag slots 70 and 71 and the fountain slot 73.
    if (table == 70 || table == 71)
        playLoopAt(120 + QEL_Random::range(0, 3), x, y);
    else if (table == 73)
        playLoopAt(124, x, y);
}

// Does nothing while there is no sound engine, so it has to run once sound is set as well as after
// an option changes.
void ClientGlobals::applySoundOptions() {
    if (!sound) return;
    sound->setStreamVolume(musicOn ? musicLevel * 10 : 0);
    if (!soundOn) {
        sound->setVolume(4);
        sound->stopAll();
    } else {
        sound->setVolume(soundLevel * 5);
    }
}
