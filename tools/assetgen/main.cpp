// assetgen <folder>: writes the placeholder asset set under the folder.
#include "platform/log/Diag.h"
#include "tools/assetgen/DialogAssets.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/assetgen/SoundAssets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        diagErr("usage: assetgen <folder>\n");
        return 2;
    }
    return writeSoundAssets(argv[1]) && assets::writePictureAssets(argv[1]) && assets::writeDialogAssets(argv[1])
               ? 0
               : 1;
}
