// The graphics system's routing names the line edit by this header.
#pragma once

#include "qel/graphics/widgets/QEL_LineEdit.h"
