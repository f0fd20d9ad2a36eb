// The character animation sets: per (character, action, direction) the sixteen frames of one
// direction of a character's picture table, as ready animated shapes in several palettes. Sets
// are made on first request and kept for the life of the client; a figure's own animation is a
// cheap copy of a variant that shares its frames.
//
// Files, relative to the picture folder: the table "Char\char%04d.ptb" (set number = character
// × 6 + action, held in table slot 287 + set number) and the palette pictures
// "Misc\pal%04d_%d.pcx" (character × 6, variant 1..); variant 0 takes the palette of the
// direction's first frame. Character 122 has 7 variants, every other character 5.
// User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "qel/graphics/QEL_Shape.h"

class QEL_AnimatedShape;
class QEL_ShapeTabManager;

class CharAnimSet {
public:
    static constexpr int CHARACTERS = 159, ACTIONS = 6, DIRECTIONS = 8, FRAMES = 16;
    static constexpr int FIRST_SLOT = 287;
    static constexpr int DYING = 4;

    CharAnimSet(QEL_ShapeTabManager* tables, int character, int action, int direction);
    ~CharAnimSet();
    CharAnimSet(const CharAnimSet&) = delete;
    CharAnimSet& operator=(const CharAnimSet&) = delete;

    // The variant's animated shape, built on first request; null outside 0..variantCount-1 or
    // when it cannot be built.
    QEL_AnimatedShape* getVariant(int v);
    // Makes a figure's own animation show variant v (frames shared with the variant), restarted
    // at frame 0; nothing when the variant cannot be had.
    void applyTo(QEL_AnimatedShape* shape, int v);

    int getSetNumber() const { return setNumber_; }
    int getTableSlot() const { return tableSlot_; }
    int getFirstFrame() const { return firstFrame_; }
    int getFrameCount() const { return frameCount_; }
    int isOneShot() const { return oneShot_; }
    int getVariantCount() const { return variantCount_; }

private:
    void loadVariant(int v);

    QEL_ShapeTabManager* tables_;
    int setNumber_, tableSlot_, firstFrame_, lastFrame_;
    int frameCount_ = 0;
    int oneShot_;
    int variantCount_;
    std::vector<PaletteEntry*> palettes_;
    std::vector<std::unique_ptr<QEL_AnimatedShape>> variants_;
};

// The fixed table of sets [character 0..158][action 0..5][direction 0..7].
class CharAnimCache {
public:
    explicit CharAnimCache(QEL_ShapeTabManager* tables) : tables_(tables) {}
    ~CharAnimCache();
    // Null for a triple outside the table (the sprite messages carry any number).
    CharAnimSet* get(int character, int action, int direction);
    void setTables(QEL_ShapeTabManager* tables) { tables_ = tables; }

private:
    QEL_ShapeTabManager* tables_;
    std::unique_ptr<CharAnimSet> sets_[CharAnimSet::CHARACTERS][CharAnimSet::ACTIONS]
                                      [CharAnimSet::DIRECTIONS];
};

// True for a character the tables hold (0..158).
inline bool validCharacter(int character) {
    return character >= 0 && character < CharAnimSet::CHARACTERS;
}
