// The registry of numbered table slots through which the client reaches its pictures: each
// slot names one picture-table file, is loaded the first time one of its shapes is asked for
// and unloaded on request (the table goes at the next update). The client uses 1530 slots.
// User-interface thread only.
#pragma once

#include <vector>

#include "qel/foundation/QEL_String.h"

class FileCache;
class MGL_Shape;
class QEL_BaseShape;
class QEL_BaseTable;
class QEL_Callback;
class QEL_Shape;

class QEL_ShapeTabManager {
public:
    explicit QEL_ShapeTabManager(int slotCount);
    // Deletes every table it still holds.
    virtual ~QEL_ShapeTabManager();
    QEL_ShapeTabManager(const QEL_ShapeTabManager&) = delete;
    QEL_ShapeTabManager& operator=(const QEL_ShapeTabManager&) = delete;

    // 1 loaded, 0 not (no such slot, no name, no file), -1 already loaded.
    virtual int loadSlot(int index) = 0;

    // Registering a different name makes the slot look its file up again.
    void setTableFile(int index, const char* name);
    const QEL_String* getTableFile(int index) const;
    int getCount() const { return count_; }
    // The first call for a slot looks the file up; later calls give the same answer.
    int fileExists(int index);
    QEL_BaseTable* getTable(int index);
    QEL_Shape* getShape(int slot, int index);
    void unloadTable(int index);
    void unloadUnmarked();
    void update();
    // Every shape of the slot's table lower than 255 rows to its run-length form; the table's
    // count, 0 without a table.
    int compressTable(int index);

    // The marks and the load callback are the owner's to set.
    void setKeep(int index, int on) { setMark(keep_, index, on); }
    void setPreload(int index, int on) { setMark(preload_, index, on); }
    void setCompress(int index, int on) { setMark(compress_, index, on); }
    void setLoadCallback(QEL_Callback* callback) { loadCallback_ = callback; }
    // The table a slot holds now, without loading; null outside.
    QEL_BaseTable* tableAt(int index) const {
        return valid(index) ? tables_[static_cast<size_t>(index)] : nullptr;
    }

protected:
    bool valid(int index) const { return index >= 0 && index < count_; }
    void setMark(std::vector<int>& marks, int index, int on) {
        if (valid(index)) marks[static_cast<size_t>(index)] = on;
    }

    int count_;
    std::vector<QEL_String> names_;
    std::vector<int> exists_;
    std::vector<QEL_BaseTable*> tables_;
    std::vector<int> keep_, unload_, preload_, compress_;
    std::vector<int> lookedUp_;
    QEL_Callback* loadCallback_ = nullptr;
};

// Opens every slot as a picture table over one file cache (the library's shape-table cache
// unless given another).
class MGL_ShapeTabManager : public QEL_ShapeTabManager {
public:
    explicit MGL_ShapeTabManager(int slotCount, FileCache* cache = nullptr);
    int loadSlot(int index) override;

private:
    FileCache* cache_;
};

// The MGL shape behind a shape: itself, or what a map shape wraps; null otherwise.
MGL_Shape* toMGLShape(QEL_BaseShape* shape);
