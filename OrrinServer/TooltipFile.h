// The console pages' tooltip keywords; the file reader is platform/files/TooltipFile.
#pragma once

#include <vector>

#include "platform/files/TooltipFile.h"

// The Server page's keywords.
const std::vector<TooltipKeyword>& serverTooltipKeywords();
const std::vector<TooltipKeyword>& optionsTooltipKeywords();
const std::vector<TooltipKeyword>& skillsTooltipKeywords();
const std::vector<TooltipKeyword>& questsTooltipKeywords();
const std::vector<TooltipKeyword>& itemsTooltipKeywords();
const std::vector<TooltipKeyword>& tablesTooltipKeywords();
// NPC Text and Riddles: their five table buttons.
const std::vector<TooltipKeyword>& textListTooltipKeywords();
