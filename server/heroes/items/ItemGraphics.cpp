/*
 * Picks item pictures from table rows and keeps the state of alternating and cycling rows in one
 * process-wide array, so items sharing a counter advance the same sequence.
 */
#include "server/heroes/items/ItemGraphics.h"

namespace {
int counters[GRAPHIC_COUNTERS] = {};
}

int nextGraphic(const GraphicRow& row) {
    switch (row.style) {
        case GraphicRow::FIXED:
            return row.first;
        case GraphicRow::ALTERNATE: {
            int& flag = counters[row.counter];
            const int g = flag == 0 ? row.first : row.last;
            flag = flag == 0 ? 1 : 0;
            return g;
        }
        case GraphicRow::CYCLE: {
            int& c = counters[row.counter];
            const int g = row.first + c;
            // For a row 122..129 the counter runs 0..7, so the picture after 129 is 122 again.
            c = c >= row.last - row.first ? 0 : c + 1;
            return g;
        }
    }
    return row.first;
}

const GraphicRow& graphicRowOf(const GraphicRow* rows, int count, int subtype, const GraphicRow& other) {
    return subtype >= 0 && subtype < count ? rows[subtype] : other;
}

void resetItemGraphicCounters() {
    for (int& c : counters) c = 0;
}
