/*
 * Translates key codes in both directions, by rule for letters and digits and by a search of one
 * shared table for the rest. Both searches stop at the first match, so table order decides where a
 * code occurs twice.
 */
#include "platform/ui/wx/WxKeys.h"

#include <wx/defs.h>

namespace {
// Virtual key 13 stands for two wx keys: WXK_RETURN must stay ahead of WXK_NUMPAD_ENTER so that 13
// maps back to the main Enter key.
struct KeyPair {
    int wx, vk;
};

// Letters and digits map to their upper-case character codes, which are their virtual keys.
const KeyPair table[] = {
    {WXK_BACK, 8},       {WXK_TAB, 9},       {WXK_RETURN, 13},    {WXK_SHIFT, 16},    {WXK_CONTROL, 17},
    {WXK_ALT, 18},       {WXK_PAUSE, 19},    {WXK_CAPITAL, 20},   {WXK_ESCAPE, 27},   {WXK_SPACE, 32},
    {WXK_PAGEUP, 33},    {WXK_PAGEDOWN, 34}, {WXK_END, 35},       {WXK_HOME, 36},     {WXK_LEFT, 37},
    {WXK_UP, 38},        {WXK_RIGHT, 39},    {WXK_DOWN, 40},      {WXK_INSERT, 45},   {WXK_DELETE, 46},
    {WXK_NUMPAD0, 96},   {WXK_NUMPAD1, 97},  {WXK_NUMPAD2, 98},   {WXK_NUMPAD3, 99},  {WXK_NUMPAD4, 100},
    {WXK_NUMPAD5, 101},  {WXK_NUMPAD6, 102}, {WXK_NUMPAD7, 103},  {WXK_NUMPAD8, 104}, {WXK_NUMPAD9, 105},
    {WXK_MULTIPLY, 106}, {WXK_ADD, 107},     {WXK_SUBTRACT, 109}, {WXK_DECIMAL, 110}, {WXK_DIVIDE, 111},
    {WXK_F1, 112},       {WXK_F2, 113},      {WXK_F3, 114},       {WXK_F4, 115},      {WXK_F5, 116},
    {WXK_F6, 117},       {WXK_F7, 118},      {WXK_F8, 119},       {WXK_F9, 120},      {WXK_F10, 121},
    {WXK_F11, 122},      {WXK_F12, 123},     {WXK_NUMLOCK, 144},  {WXK_SCROLL, 145},  {WXK_NUMPAD_ENTER, 13},
    {';', 186},          {'=', 187},         {',', 188},          {'-', 189},         {'.', 190},
    {'/', 191},          {'`', 192},         {'[', 219},          {'\\', 220},        {']', 221},
    {'\'', 222},
};
}  // namespace

int virtualKeyFromWx(int wxKeyCode) {
    if ((wxKeyCode >= 'A' && wxKeyCode <= 'Z') || (wxKeyCode >= '0' && wxKeyCode <= '9')) return wxKeyCode;
    if (wxKeyCode >= 'a' && wxKeyCode <= 'z') return wxKeyCode - 'a' + 'A';
    for (const KeyPair& k : table)
        if (k.wx == wxKeyCode) return k.vk;
    return 0;
}

int wxKeyFromVirtual(int virtualKey) {
    // Lower-case codes are not accepted in this direction, because they mean other keys here: 97
    // is 'a' as a character but WXK_NUMPAD1 as a virtual key.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    for (const KeyPair& k : table)
        if (k.vk == virtualKey) return k.wx;
    return -1;
}
