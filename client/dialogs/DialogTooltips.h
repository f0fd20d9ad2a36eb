// The six tooltip files of the dialogs and their keywords, in the order each dialog compares
// them (the asset generator writes every keyword of each file).
#pragma once

#include <vector>

#include "platform/files/TooltipFile.h"

struct DialogTooltipFile {
    const char* name;  // under "tooltips\"
    const std::vector<TooltipKeyword>* keywords;
};

const std::vector<TooltipKeyword>& chatTooltipKeys();
const std::vector<TooltipKeyword>& charGameInfoTooltipKeys();
const std::vector<TooltipKeyword>& optionsTooltipKeys();
const std::vector<TooltipKeyword>& questAssignTooltipKeys();
const std::vector<TooltipKeyword>& loginTooltipKeys();
const std::vector<TooltipKeyword>& spellSelectionTooltipKeys();

const std::vector<DialogTooltipFile>& dialogTooltipFiles();
