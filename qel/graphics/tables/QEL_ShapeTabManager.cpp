/*
 * Keeps a fixed set of numbered slots, pairing a picture-table file name with the table opened
 * from it. A shape request runs from getShape through getTable, which looks the file up once and
 * lets the virtual loadSlot fill an empty slot. Unload and preload requests are marks in vectors
 * parallel to the table pointers; update() carries them out, so a table marked for unloading can
 * still be used until then.
 */
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

#include <sys/stat.h>

#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/tables/QEL_PicTable.h"

// A negative count becomes 0, and the vectors are sized from count_, which the class must
// therefore keep declared before them.
QEL_ShapeTabManager::QEL_ShapeTabManager(int slotCount)
    : count_(slotCount < 0 ? 0 : slotCount),
      names_(static_cast<size_t>(count_)),
      exists_(static_cast<size_t>(count_), 0),
      tables_(static_cast<size_t>(count_), nullptr),
      keep_(static_cast<size_t>(count_), 0),
      unload_(static_cast<size_t>(count_), 0),
      preload_(static_cast<size_t>(count_), 0),
      compress_(static_cast<size_t>(count_), 0),
      lookedUp_(static_cast<size_t>(count_), 0) {}

QEL_ShapeTabManager::~QEL_ShapeTabManager() {
    for (QEL_BaseTable* t : tables_) delete t;
}

void QEL_ShapeTabManager::setTableFile(int index, const char* name) {
    if (!valid(index)) return;
    size_t k = static_cast<size_t>(index);
    QEL_String next(name);
    // A table already loaded under the old name stays in its slot until it is unloaded.
    if (names_[k] != next) lookedUp_[k] = 0;
    names_[k] = next;
}

const QEL_String* QEL_ShapeTabManager::getTableFile(int index) const {
    return valid(index) ? &names_[static_cast<size_t>(index)] : nullptr;
}

int QEL_ShapeTabManager::fileExists(int index) {
    if (!valid(index)) return 0;
    size_t k = static_cast<size_t>(index);
    if (!lookedUp_[k]) {
        // Absence is remembered too: a file created after a failed lookup goes unseen until a
        // different name is registered.
        lookedUp_[k] = 1;
        struct stat st;
        std::string path = names_[k].length() > 0 ? fullPath(names_[k].getText()) : std::string();
        exists_[k] = !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    return exists_[k];
}

QEL_BaseTable* QEL_ShapeTabManager::getTable(int index) {
    if (!valid(index)) return nullptr;
    if (fileExists(index)) loadSlot(index);
    return tables_[static_cast<size_t>(index)];
}

QEL_Shape* QEL_ShapeTabManager::getShape(int slot, int index) {
    setGraphicsSystem(0);
    QEL_BaseTable* t = getTable(slot);
    return t ? t->getShape(index) : nullptr;
}

void QEL_ShapeTabManager::unloadTable(int index) {
    if (!valid(index)) return;
    unload_[static_cast<size_t>(index)] = 1;
    // With the preload mark left on, the update() after the one that frees the table would load it
    // again.
    preload_[static_cast<size_t>(index)] = 0;
}

void QEL_ShapeTabManager::unloadUnmarked() {
    for (int i = 0; i < count_; ++i)
        if (!keep_[static_cast<size_t>(i)]) unloadTable(i);
}

void QEL_ShapeTabManager::update() {
    for (int i = 0; i < count_; ++i) {
        size_t k = static_cast<size_t>(i);
        if (unload_[k]) {
            delete tables_[k];
            tables_[k] = nullptr;
            unload_[k] = 0;
        } else if (preload_[k] && !tables_[k]) {
            // The preload mark stays on after loading; the test for an empty slot keeps later
            // passes from loading again.
            loadSlot(i);
            if (compress_[k]) compressTable(i);
        }
    }
}

int QEL_ShapeTabManager::compressTable(int index) {
    QEL_BaseTable* t = getTable(index);
    if (!t) return 0;
    int n = t->getCount();
    for (int i = 0; i < n; ++i) {
        QEL_Shape* shape = t->getShape(i);
        if (shape && shape->getHeight() < 255) shape->compress();
    }
    return n;
}

MGL_ShapeTabManager::MGL_ShapeTabManager(int slotCount, FileCache* cache)
    : QEL_ShapeTabManager(slotCount), cache_(cache) {}

int MGL_ShapeTabManager::loadSlot(int index) {
    if (!valid(index)) return 0;
    size_t k = static_cast<size_t>(index);
    if (tables_[k]) return -1;
    if (names_[k].length() == 0) return 0;
    // Called before the lookup, so the callback also runs for a file that turns out to be absent.
    if (loadCallback_) loadCallback_->callback(0);
    if (!fileExists(index)) {
        diagOut("Not Found: %s\n", names_[k].getText());
        return 0;
    }
    tables_[k] = new QEL_PicTable(cache_ ? cache_ : &shapeTableFileCache(), names_[k].getText());
    return 1;
}

MGL_Shape* toMGLShape(QEL_BaseShape* shape) {
    if (auto* mgl = dynamic_cast<MGL_Shape*>(shape)) return mgl;
    if (auto* map = dynamic_cast<QEL_MapShape*>(shape)) return dynamic_cast<MGL_Shape*>(map->getShape());
    return nullptr;
}
