// A map link: a coarse cell that leads to another map or casts trap spells at the hero, with
// the requirements a hero must meet to pass it. The server sends each link of a map in its
// download (MAP_LINK); the client map keeps them, newest first, until the next download.
#pragma once

#include <cstdint>

#include "qel/foundation/QEL_String.h"

class QEL_TiledMap;

struct MapLink {
    // Class and race texts the client knows; any other class text is stored as "Unrecognized".
    static constexpr const char* UNRECOGNIZED = "Unrecognized";

    MapLink() = default;
    MapLink(int col, int row, const QEL_String& name, const QEL_String& destMap, const QEL_String& destLink);

    // Reads the record after the type byte. The bytes read (0 when a field is missing); link is
    // made only for a cell inside the map (fine cells counted, as the server numbers them).
    static int readFromMessage(const unsigned char* at, int available, const QEL_TiledMap* map, MapLink& link,
                               bool& made);
    void setClassText(const QEL_String& text);
    void setRaceText(const QEL_String& text);

    int col = 0, row = 0;  // the coarse cell
    QEL_String name, destMap, destLink;
    int spareValue = 0;
    QEL_String altDestMap, altDestLink;
    int keyFlag = 0;
    int riddleFlag = 0;
    int minLevel = 0, maxLevel = 0;
    int familyRequired = 0;
    int riddleId = 0;
    int raceNumber = 0, classNumber = 0;
    QEL_String familyName, className, raceName, password, keyColour;
    // Cast at the hero arriving on the centre (0), stopping next to the link at most every
    // 120 s (1) or 240 s (2).
    int trapSpells[3] = {0, 0, 0};
    // Last triggers of the second and third trap spell; unset until the first.
    uint32_t lastTrigger[2] = {0, 0};
    bool triggered[2] = {false, false};
};

using ClientMapLink = MapLink;
