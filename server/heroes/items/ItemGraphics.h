// The names and pictures items get by subtype, and the process-wide counters behind the
// alternating and cycling pictures (one per row; the Mace and MorningStar rows share one).
#pragma once

// How a row picks its picture.
struct GraphicRow {
    enum Style { FIXED, ALTERNATE, CYCLE };
    const char* name;  // null: the row leaves the display name alone
    int first;
    int last;  // ALTERNATE: the second picture; CYCLE: the last one of first..last
    Style style;
    int counter;  // index of the row's counter (ALTERNATE, CYCLE)
};

// The counters, by row.
enum GraphicCounter {
    DAGGER_COUNTER,
    MACE_COUNTER,  // Mace and MorningStar
    STAFF_COUNTER,
    PIKE_COUNTER,
    ROUND_SHIELD_COUNTER,
    RING_COUNTER,
    NECKLACE_COUNTER,
    HELM_COUNTER,
    GOLD_COUNTER,
    BELT_COUNTER,
    BOOT_COUNTER,
    CLOAK_COUNTER,
    KEY_COUNTER,
    GRAPHIC_COUNTERS
};

// The picture of the row, advancing its counter.
int nextGraphic(const GraphicRow& row);
// The row of subtype in a class's table, or the table's "other" row when it has none.
const GraphicRow& graphicRowOf(const GraphicRow* rows, int count, int subtype, const GraphicRow& other);

// All counters back to 0, as at start.
void resetItemGraphicCounters();
