// A numeric table file from disk, loaded as the server's own tables are: a damaged or foreign
// file leaves the table empty; whatever loads is read back cell by cell without leaving it.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "server/world/DataTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    if (size < 1) return 0;
    const int type = data[0] % DATA_TABLE_TYPES;
    writeFuzzFile(DataTable::fileName(type), data + 1, size - 1);
    DataTable& tables = fuzzServer().dataTables;
    const bool loaded = tables.loadTable(type);
    const int rows = tables.rowCount(type);
    if (!loaded && rows != 0) __builtin_trap();
    // Every row came from at least one int of the file.
    if (static_cast<long long>(rows) * 4 > static_cast<long long>(size)) __builtin_trap();
    long long sum = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < DataTable::columnCount(type); ++c) sum += tables.value(type, r, c);
    (void)sum;
    return 0;
}
