// The one-line text entry that holds the keyboard focus. The graphics system passes typed
// characters to it before the hot-key set while neither Alt nor Control is held.
#pragma once

#include "qel/graphics/QEL_Widget.h"

class QEL_LineEdit : public QEL_PrimitiveWidget {};
