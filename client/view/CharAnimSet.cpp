/*
 * Supplies animation frames by character, action and direction, in several palette variants. The
 * cache creates a set on the first request and keeps it; the set builds each variant when it is
 * first wanted. The first variant takes its frames from the shape table, and later ones are copied
 * from a variant already built and given another palette. applyTo hands a variant's frames to a
 * shape the caller owns.
 */
#include "client/view/CharAnimSet.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_BaseTable.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

namespace {

// The number is padded to four digits, so set 37 gives char0037.ptb.
std::string tableFileName(const std::string& folder, int setNumber) {
    char name[64];
    std::snprintf(name, sizeof name, "\\Char\\char%04d.ptb", setNumber);
    return folder + name;
}

bool fileThere(const std::string& name) {
    std::string path = fullPath(name.c_str());
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

// The palette of a picture file, kept after the picture goes (palettes live in the library's
// pool); null when the file does not load.
PaletteEntry* paletteOfPicture(const std::string& name) {
    MGL_Shape picture;
    if (!picture.loadOpaque(name.c_str())) return nullptr;
    return picture.getPalette();
}

}  // namespace

// Each direction owns a run of FRAMES shapes in the table: direction 2 starts at 2 * FRAMES and
// ends at 3 * FRAMES - 1. Members are initialised in the order of their declaration, so setNumber_
// must be declared before tableSlot_, and variantCount_ before the two vectors it sizes.
CharAnimSet::CharAnimSet(QEL_ShapeTabManager* tables, int character, int action, int direction)
    : tables_(tables),
      setNumber_(character * ACTIONS + action),
      tableSlot_(setNumber_ + FIRST_SLOT),
      firstFrame_(direction * FRAMES),
      lastFrame_(direction * FRAMES + FRAMES - 1),
      oneShot_(action == DYING ? 1 : 0),
      variantCount_(character == 122 ? 7 : 5),
      palettes_(static_cast<size_t>(variantCount_), nullptr),
      variants_(static_cast<size_t>(variantCount_)) {
    if (tables_) tables_->loadSlot(tableSlot_);
}

CharAnimSet::~CharAnimSet() = default;

// The set keeps ownership of the result. Null means a number out of range or frames that could not
// be loaded; nothing is stored on failure, so the next call tries again.
QEL_AnimatedShape* CharAnimSet::getVariant(int v) {
    if (v < 0 || v >= variantCount_) return nullptr;
    loadVariant(v);
    return variants_[static_cast<size_t>(v)].get();
}

void CharAnimSet::applyTo(QEL_AnimatedShape* shape, int v) {
    if (!shape) return;
    QEL_AnimatedShape* variant = getVariant(v);
    // Leaves the caller's shape untouched when there is no variant or the slot holds no table.
    if (!variant || !tables_ || !tables_->tableAt(tableSlot_)) return;
    shape->reset(frameCount_);
    shape->setFramesFrom(*variant);
    shape->setCurrentFrame(0);
    shape->start(0);
}

void CharAnimSet::loadVariant(int v) {
    if (variants_[static_cast<size_t>(v)] || !tables_) return;
    tables_->loadSlot(tableSlot_);
    QEL_BaseTable* table = tables_->getTable(tableSlot_);
    if (!table) {
        const std::string name = tableFileName(clientGlobals().pictureFolder, setNumber_);
        if (!fileThere(name)) {
            diagOut("Cannot find %s\n", name.c_str());
            return;
        }
        // The slot had no table, so it is given the file by name and loaded a second time.
        tables_->setTableFile(tableSlot_, name.c_str());
        tables_->loadSlot(tableSlot_);
        table = tables_->getTable(tableSlot_);
        if (!table) {
            diagOut("FAILED TO OPEN SHAPE TABLE - char%04d.ptb\n", setNumber_);
            return;
        }
    }
    // A reference into the vector, so a palette found below is remembered for this variant.
    PaletteEntry*& palette = palettes_[static_cast<size_t>(v)];
    if (!palette) {
        if (v == 0) {
            QEL_BaseShape* first = table->getShape(firstFrame_);
            palette = first ? first->getPalette() : nullptr;
        } else {
            char name[64];
            // Taking off the remainder leaves the number of the character's first set, so all
            // actions of a character share the same palette files.
            std::snprintf(name, sizeof name, "\\Misc\\pal%04d_%d.pcx", setNumber_ - setNumber_ % ACTIONS, v);
            palette = paletteOfPicture(clientGlobals().pictureFolder + name);
        }
    }
    // Variants differ only in palette, so any one already built can serve as the source and the
    // table's frames need not be gathered again.
    for (size_t other = 0; other < variants_.size(); ++other) {
        if (static_cast<int>(other) == v || !variants_[other]) continue;
        auto copy = std::make_unique<QEL_AnimatedShape>(*variants_[other]);
        copy->copyFrames();
        copy->setPalette(palette);
        variants_[static_cast<size_t>(v)] = std::move(copy);
        return;
    }
    if (!table->getShape(firstFrame_)) return;
    // Counts up to the first missing shape or the end of the direction's run. If five shapes are
    // there and the sixth is missing, the count is 5 and anything after the gap is ignored.
    int count = 0;
    while (firstFrame_ + count <= lastFrame_ && table->getShape(firstFrame_ + count)) ++count;
    frameCount_ = count;
    // When the variant's palette file did not load, the first frame's own colours are used
    // instead.
    if (!palette) palette = table->getShape(firstFrame_)->getPalette();
    auto built = std::make_unique<QEL_AnimatedShape>(frameCount_);
    if (oneShot_) built->setOneShot(1);
    built->setFramesFromTable(table, firstFrame_);
    built->copyFrames();
    built->setPalette(palette);
    variants_[static_cast<size_t>(v)] = std::move(built);
}

CharAnimCache::~CharAnimCache() = default;

CharAnimSet* CharAnimCache::get(int character, int action, int direction) {
    // The three numbers index sets_ directly, so they must be checked before the lookup.
    if (!validCharacter(character) || action < 0 || action >= CharAnimSet::ACTIONS || direction < 0 ||
        direction >= CharAnimSet::DIRECTIONS)
        return nullptr;
    std::unique_ptr<CharAnimSet>& set = sets_[character][action][direction];
    if (!set) set = std::make_unique<CharAnimSet>(tables_, character, action, direction);
    return set.get();
}
