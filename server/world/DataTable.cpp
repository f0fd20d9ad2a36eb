/*
 * Holds four integer tables as flat row-by-row vectors whose width is fixed per type, and moves
 * them between memory and their files. Loading parses a file into a separate table, puts that in
 * place whether or not it succeeded, and records the outcome per type; saving consults that record
 * before it writes, so a failed load also limits later saves. Cells are read and changed through
 * range checks that answer 0 or refuse instead of touching memory outside the vector.
 */
#include "server/world/DataTable.h"

#include <cstdio>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/FileIO.h"
#include "server/world/GameServer.h"

namespace {

// Indexed by type: 13 for monsters, 33 for characters, 13 for spells, 14 for items. Cell indices,
// row growth and the saved header all use these widths, so a change here alters the layout in
// memory and on disk.
constexpr int FIXED_COLUMNS[DATA_TABLE_TYPES] = {13, 33, 13, 14};

// Reads the integers of one table file. The magic decides the order of the rest: a file
// written in native order (its magic reads reversed) is read in that order.
class TableReader {
public:
    explicit TableReader(FILE* f) : f_(f) {}

    bool readInt(int& out) { return readFileIntOrder(f_, &out, native_); }
    // True for the magic in either order; later reads follow the order it was found in.
    bool readMagic() {
        int m;
        if (!readInt(m)) return false;
        if (static_cast<uint32_t>(m) == DATA_TABLE_MAGIC) return true;
        // On a little-endian host a native file starts with the bytes CD AB CD AB; read as
        // big-endian they give 0xCDABCDAB, which swaps back to the magic.
        if (byteSwap32(static_cast<uint32_t>(m)) == DATA_TABLE_MAGIC) {
            native_ = true;
            return true;
        }
        return false;
    }
    // Measures by seeking to the end and back, so the next read continues where it was. A failure
    // gives -1, which makes even a table of 0 rows fail the size check in loadTable.
    long bytesLeft() {
        long here = ftell(f_);
        if (here < 0 || fseek(f_, 0, SEEK_END) != 0) return -1;
        long end = ftell(f_);
        if (end < 0 || fseek(f_, here, SEEK_SET) != 0) return -1;
        return end - here;
    }

private:
    FILE* f_;
    bool native_ = false;
};

// Big-endian, as every plain file of the server stores its integers.
void appendFileInt(std::vector<unsigned char>& out, int value) {
    unsigned char b[4];
    storeBE32(static_cast<uint32_t>(value), b);
    out.insert(out.end(), b, b + 4);
}

}  // namespace

DataTable::DataTable() {
    loadAll();
}

DataTable::DataTable(DeferLoad) {}

std::string DataTable::fileName(int type) {
    char name[64];
    snprintf(name, sizeof name, "table/table_%d.dat", type);
    return name;
}

void DataTable::loadAll() {
    loadTable(CHARACTER_TABLE);
    loadTable(ITEM_TABLE);
    loadTable(MONSTER_TABLE);
    loadTable(SPELL_TABLE);
}

bool DataTable::loadTable(int type) {
    if (!validType(type)) return false;
    Table fresh;
    const int columns = FIXED_COLUMNS[type];
    const std::string name = fileName(type);
    bool loaded = false;
    FILE* f = openFile(name.c_str(), "rb");
    if (f) {
        TableReader in(f);
        int c = 0, r = 0;
        if (in.readMagic()) {
            // The size check below multiplies in 64 bits because the product can exceed an int:
            // 3000000 rows of 1024 columns already need over 12 billion bytes.
            if (!in.readInt(c) || !in.readInt(r)) {
                diagOut("Error: table file %s ends inside its header\n", name.c_str());
            } else if (c < 1 || c > DATA_TABLE_MAX_COLUMNS) {
                diagOut("Error: table file %s has %d columns; the table stays empty\n", name.c_str(), c);
            } else if (r < 0 || static_cast<int64_t>(r) * c * 4 > in.bytesLeft()) {
                // Checked before anything is allocated: the count comes from the file.
                diagOut("Error: table file %s cannot hold %d rows of %d columns; the table stays empty\n",
                        name.c_str(), r, c);
            } else {
                fresh.rows = r;
                // Rows are laid out in the type's own width, not the file's. A monster file of 10
                // columns leaves columns 10 to 12 at 0; one of 15 has its last two values read, to
                // stay in step with the file, and dropped.
                fresh.cells.assign(static_cast<size_t>(r) * columns, 0);
                bool complete = true;
                for (int row = 0; row < r && complete; ++row) {
                    for (int col = 0; col < c; ++col) {
                        int v;
                        if (!in.readInt(v)) {
                            complete = false;
                            break;
                        }
                        if (col < columns) fresh.cells[static_cast<size_t>(row) * columns + col] = v;
                    }
                }
                if (complete) {
                    loaded = true;
                } else {
                    diagOut("Error: table file %s could not be read; the table stays empty\n", name.c_str());
                    fresh = Table();
                }
            }
        }
        fclose(f);
    }
    // Runs on failure too, so a failed reload discards the rows that were in memory before.
    tables_[type] = std::move(fresh);
    // A file that is there but gave no table is kept from being overwritten by the empty one.
    loadFailed_[type] = loaded ? LoadFailure::None : (f ? LoadFailure::Unreadable : LoadFailure::Missing);
    return loaded;
}

int DataTable::saveAll() {
    int ok = 1;
    for (int type = 0; type < DATA_TABLE_TYPES; ++type) {
        if (!saveTable(type)) ok = 0;
    }
    return ok;
}

int DataTable::saveTable(int type) {
    if (!validType(type)) return 0;
    const Table& t = tables_[type];
    // An unreadable file blocks saving even after rows were added, until a later load succeeds. A
    // missing one stops blocking once setRow has added a row, so a new file can be started that
    // way.
    if (loadFailed_[type] == LoadFailure::Unreadable ||
        (loadFailed_[type] == LoadFailure::Missing && t.rows == 0)) {
        diagOut("Error: table file %s did not load; the empty table is not saved over it\n",
                fileName(type).c_str());
        return 0;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(12 + t.cells.size() * 4);
    appendFileInt(bytes, static_cast<int>(DATA_TABLE_MAGIC));
    appendFileInt(bytes, FIXED_COLUMNS[type]);
    appendFileInt(bytes, t.rows);
    for (int v : t.cells) appendFileInt(bytes, v);
    const std::string name = fileName(type);
    const std::string path = fullPath(name.c_str());
    if (path.empty() || !writeFileAtomically(path, bytes.data(), bytes.size())) {
        diagOut("Error: could not save %s\n", name.c_str());
        return 0;
    }
    return 1;
}

int DataTable::columnCount(int type) {
    return validType(type) ? FIXED_COLUMNS[type] : 0;
}

int DataTable::rowCount(int type) const {
    if (!validType(type)) {
        diagOut("Error in GetData Table Size\n");
        return 0;
    }
    return tables_[type].rows;
}

int DataTable::value(int type, int row, int column) const {
    // A type outside the tables has no columns to compare with: it fails on its row count.
    if (row < 0 || column < 0 || (validType(type) && column >= FIXED_COLUMNS[type])) {
        diagOut("Row Col < 0 Table Error in Table[%d]\n", type);
        return 0;
    }
    // For an unknown type rowCount gives 0, so any row that got this far is refused before tables_
    // is indexed.
    if (row >= rowCount(type)) {
        diagOut("Row > TableSize[%d] Table Error in Table[%d]\n", rowCount(type), type);
        return 0;
    }
    return tables_[type].cells[static_cast<size_t>(row) * FIXED_COLUMNS[type] + column];
}

void DataTable::setCell(int type, int row, int column, int value) {
    if (!validType(type)) return;
    Table& t = tables_[type];
    const int columns = FIXED_COLUMNS[type];
    if (row < 0 || row >= t.rows || column < 0 || column >= columns) return;
    t.cells[static_cast<size_t>(row) * columns + column] = value;
}

// Takes the row before the type, unlike setCell and value.
bool DataTable::setRow(int row, int type, const int* values, int count) {
    if (!validType(type)) return false;
    Table& t = tables_[type];
    // A client message names the row: only an existing row or the next one is accepted, so
    // one message cannot grow the table without bound.
    if (row < 0 || row > t.rows) {
        diagOut("Error: row %d of table %d refused (the table has %d rows)\n", row, type, t.rows);
        return false;
    }
    const int columns = FIXED_COLUMNS[type];
    if (row == t.rows) {
        t.cells.resize(t.cells.size() + columns, 0);
        ++t.rows;
    }
    // Taken after the resize, which can move the cells.
    int* dest = &t.cells[static_cast<size_t>(row) * columns];
    // A null values gives a row of zeros; values past the fixed width are ignored.
    for (int col = 0; col < columns; ++col) dest[col] = values && col < count ? values[col] : 0;
    return true;
}

int DataTableVal(int type, int row, int column) {
    GameServer* server = GameServer::instance();
    if (!server) {
        diagOut("Error: table %d read with no server\n", type);
        return 0;
    }
    return server->dataTables.value(type, row, column);
}
