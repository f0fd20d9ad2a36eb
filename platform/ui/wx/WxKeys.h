// The one table between wxWidgets key codes and virtual-key codes.
#pragma once

// 0 when the key has no virtual-key code.
int virtualKeyFromWx(int wxKeyCode);
// -1 when no wx key stands for the code.
int wxKeyFromVirtual(int virtualKey);
