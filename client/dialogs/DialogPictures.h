// The dialogs' pictures: the 8-bit bitmaps of the backgrounds (by number, "123") and of the
// picture buttons (by name, "OK1U"), read once each from "Resources\<name>.bmp" under the base
// folder and kept for the life of the process. The dialog painter draws from them.
#pragma once

#include <string>

#include "qel/graphics/PictureFile.h"

// The picture, or null when its file is missing or no 8-bit bitmap (a diagnostic says why).
const LoadedPicture* dialogPicture(const std::string& name);
// The program's name of a picture's file.
std::string dialogPictureFile(const std::string& name);
// Forgets the pictures read (tests that write other pictures).
void clearDialogPictures();
