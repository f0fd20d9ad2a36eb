// Draws a dialog's look into a 16-bit surface of its client size: the background picture (the
// 418 × 418 square at its top left stretched over the whole client area, or copied unscaled) and
// each picture button's up picture, or its down picture while it is held, from the picture's top
// left, cut to the button's rectangle. Native controls are drawn by the window over this.
#pragma once

#include <memory>

#include "client/dialogs/DialogFrame.h"

class Surface;

// The control's rectangle in client pixels: the template's, except a picture button sized to
// its picture. Empty for an unknown id.
PixelRect controlRect(const DialogTemplate& dialogTemplate, int id);

// A surface of the template's client size with the dialog's look as it is now.
std::unique_ptr<Surface> paintDialogFrame(const DialogFrame& dialog);
// The same onto a surface of any size (the background fills it).
void paintDialogFrame(const DialogFrame& dialog, Surface& out);
