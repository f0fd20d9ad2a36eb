// The weighted draws behind every random item choice, and the tables they draw from that never
// change (qualities, subtypes, gold amounts).
#pragma once

// Sums the first count weights, draws r in 0..sum and returns the first index whose running
// total is above r; count - 1 when none is (r equals the sum), so the last entry wins one value
// more than its weight.
int drawWeighted(const int* weights, int count);

// Quality weights 0..8. A draw uses the first 8 for treasure class 2, 9 for 3, else 5.
extern const int QUALITY_WEIGHTS[9];
int qualityDrawCount(int treasureClass);
int drawQuality(int treasureClass);

// Subtype weights of the classes with subtype tables (kinds 0..6; armour by treasure class).
int drawSubtype(int kind);
// Armour: the first 5, 6 or 7 weights for treasure class 1, 2 or 3; 0 for any other class.
int drawArmorSubtype(int treasureClass);

// A new pile's amount for the treasure class.
int drawGoldAmount(int treasureClass);

// Rows of the live server's Items table (0 without a server).
int itemTableRows();
