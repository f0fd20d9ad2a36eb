// The console pages' tooltip keywords; the file reader is platform/files/TooltipFile.
#pragma once

#include <vector>

#include "platform/files/TooltipFile.h"

// The Server page's keywords.
const std::vector<TooltipKeyword>& serverTooltipKeywords();
const std::vector<TooltipKeyword>& optionsTooltipKeywords();
