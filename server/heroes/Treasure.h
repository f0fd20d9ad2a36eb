// The item tree as the world includes it: the base class and every concrete item class. The
// classes live in server/heroes/items, one family per file pair.
#pragma once

#include "server/heroes/items/BodyItem.h"
#include "server/heroes/items/Gem.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/Key.h"
#include "server/heroes/items/QuestItem.h"
#include "server/heroes/items/Treasure.h"
#include "server/heroes/items/Weapon.h"
