// The placeholder sound set: the sound-device probe "support/test.wav" and every sound and music
// file of the client's sound table, each a distinct short tone or noise (music tracks are longer
// than the two-second stream buffer). All in 22,050 Hz 16-bit mono; the same bytes every run.
#pragma once

#include <string>
#include <vector>

// The files, relative to the asset folder, '/'-separated, in writing order.
std::vector<std::string> soundAssetNames();

// Writes them all under folder, making subfolders. False (with a diagnostic line) when a file
// cannot be written.
bool writeSoundAssets(const std::string& folder);
