/*
 * Loads and saves whole files as LZO1X streams behind a 4-byte size, with a cursor-based memory
 * image in between. Loading checks the stated size, reads the stream into a per-thread scratch
 * buffer and decompresses it into a new image, which the object takes over only when everything
 * fits. Saving compresses the bytes before the cursor into that same scratch buffer and replaces
 * the file through AtomicFile.
 */
#include "qel/foundation/CompressedFile.h"

#include <lzo/lzo1x.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files/AtomicFile.h"
#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"

namespace {

constexpr unsigned long WORK_MEMORY_SIZE = 0x70000;
// Stops the build if the library's compressor needs more work memory than lzoInit allocates.
static_assert(LZO1X_999_MEM_COMPRESS <= WORK_MEMORY_SIZE);

// The LZO state. The library check runs once for the process; the compressor's work memory
// and the compressed-bytes scratch buffer belong to the calling thread, so that saves on one
// thread and loads or saves on another never share them.
struct LzoLibrary {
    std::once_flag once;
    bool libraryOk = false;
};
LzoLibrary lzoLibrary;

struct LzoThreadState {
    std::unique_ptr<unsigned char[]> workMemory;
    std::unique_ptr<unsigned char[]> scratch;
    size_t scratchLen = 0;
};

// The state is created at a thread's first call, and its buffers are freed when that thread ends.
LzoThreadState& lzoThread() {
    thread_local LzoThreadState state;
    return state;
}

// The buffer only grows, and growing drops its old contents. The pointer is good until a larger
// request or releaseScratch on the same thread.
unsigned char* scratchOf(size_t len) {
    LzoThreadState& t = lzoThread();
    if (t.scratchLen < len) {
        t.scratch.reset();
        t.scratch.reset(new unsigned char[len]);
        t.scratchLen = len;
    }
    return t.scratch.get();
}

// Upper bound for incompressible input, which LZO makes slightly larger: 1600 bytes need 1600 +
// 100 + 67 = 1767.
size_t worstCaseCompressed(size_t n) {
    return n + n / 16 + 67;
}

}  // namespace

bool lzoInit() {
    std::call_once(lzoLibrary.once, [] {
        lzoLibrary.libraryOk = lzo_init() == LZO_E_OK;
        if (!lzoLibrary.libraryOk) diagOut("lzo_init() failed !!!\n");
    });
    LzoThreadState& t = lzoThread();
    // Outside call_once, because each thread needs its own work memory while the library check
    // runs just once.
    if (!t.workMemory) t.workMemory.reset(new unsigned char[WORK_MEMORY_SIZE]);
    return lzoLibrary.libraryOk;
}

bool lzoCompress(const uint8_t* src, unsigned long srcLen, uint8_t* dst, unsigned long* outLen) {
    lzoInit();
    lzo_uint len = 0;
    static const uint8_t nothing = 0;
    // The call to lzoInit above makes sure this thread has work memory. An empty source is
    // replaced by a one-byte dummy, so src may be null when srcLen is 0.
    int r = lzo1x_999_compress(srcLen ? src : &nothing, srcLen, dst, &len, lzoThread().workMemory.get());
    *outLen = len;
    return r == LZO_E_OK;
}

bool lzoDecompress(const uint8_t* src, unsigned long srcLen, uint8_t* dst, unsigned long* inOutLen) {
    lzo_uint len = *inOutLen;
    int r = lzo1x_decompress_safe(src, srcLen, dst, &len, nullptr);
    *inOutLen = len;
    // Bytes after a whole stream do no harm to the image.
    return r == LZO_E_OK || r == LZO_E_INPUT_NOT_CONSUMED;
}

long fileSize(FILE* f) {
    struct stat st;
    if (!f || ::fstat(::fileno(f), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

CompressedFile::CompressedFile(int capacity) {
    if (capacity < 0) capacity = 0;
    // At least one byte, so hasImage is true even for capacity 0. The bytes are not initialised.
    image_ = new uint8_t[capacity > 0 ? capacity : 1];
    size_ = capacity;
}

CompressedFile::CompressedFile(const char* fileName) {
    if (!fileName) return;
    std::string path = resolvePath(fileName);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;

    long n = fileSize(f);
    uint8_t head[4];
    if (n < 4) {
        diagOut("CompressedFile::CompressedFile(%s) - file too short (%ld bytes)\n", fileName, n);
        std::fclose(f);
        return;
    }
    if (std::fread(head, 1, 4, f) != 4) {
        diagOut("CompressedFile::CompressedFile(%s) - cannot read the size word\n", fileName);
        std::fclose(f);
        return;
    }
    // A stated size of 0x80000000 or more turns negative here and is caught by the u < 0 test
    // below.
    int u = static_cast<int>(loadLE32(head));
    diagOut("CompressedFile::CompressedFile(%s) - uncompressSize = %d\n", fileName, u);

    size_t streamLen = static_cast<size_t>(n) - 4;
    // Checked before anything is allocated, so a damaged size word cannot demand a huge buffer.
    // The stream may have at most 16777216 + 1048576 + 67 = 17825859 bytes.
    if (u < 0 || u > MAX_IMAGE_SIZE || streamLen > worstCaseCompressed(MAX_IMAGE_SIZE)) {
        diagOut("CompressedFile::CompressedFile(%s) - implausible size, file ignored\n", fileName);
        std::fclose(f);
        return;
    }
    unsigned char* stream = scratchOf(streamLen > 0 ? streamLen : 1);
    size_t got = std::fread(stream, 1, streamLen, f);
    std::fclose(f);
    if (got != streamLen) {
        diagOut("CompressedFile::CompressedFile(%s) - short read, file ignored\n", fileName);
        return;
    }

    auto* image = new uint8_t[u > 0 ? u : 1];
    unsigned long len = static_cast<unsigned long>(u);
    // The stream must yield exactly the stated size; a shorter result counts as damage too.
    if (!lzoDecompress(stream, streamLen, image, &len) || len != static_cast<unsigned long>(u)) {
        diagOut("CompressedFile::CompressedFile(%s) - damaged stream, file ignored\n", fileName);
        delete[] image;
        return;
    }
    image_ = image;
    size_ = u;
}

CompressedFile::~CompressedFile() {
    delete[] image_;
}

bool CompressedFile::cWrite(const void* src, int n) {
    // The sum is taken in long long so that a large cursor plus n cannot overflow. With size 10
    // and cursor 8, n = 4 gives 12 and is refused.
    if (n < 0 || !image_ || cursor_ < 0 || static_cast<long long>(cursor_) + n > size_) {
        diagOut("ERROR - cWrite writes past end of buffer!\n");
        return false;
    }
    if (n > 0) std::memcpy(image_ + cursor_, src, n);
    cursor_ += n;
    return true;
}

bool CompressedFile::cWriteInt(int value) {
    unsigned char b[4];
    storeLE32(static_cast<uint32_t>(value), b);
    return cWrite(b, 4);
}

bool CompressedFile::cReadInt(int& value) {
    unsigned char b[4];
    if (!cRead(b, 4)) return false;
    value = static_cast<int>(loadLE32(b));
    return true;
}

bool CompressedFile::cRead(void* dst, int n) {
    // Unlike cWrite, a read of 0 bytes succeeds on an empty object, since no image is needed for
    // it.
    if (n < 0 || cursor_ < 0 || static_cast<long long>(cursor_) + n > size_ || (n > 0 && !image_)) {
        diagOut("ERROR - cRead reads beyond end of buffer!\n");
        return false;
    }
    if (n > 0) std::memcpy(dst, image_ + cursor_, n);
    cursor_ += n;
    return true;
}

int CompressedFile::compressAndFlush(const char* fileName) {
    if (!fileName) {
        diagErr("CompressedFile::compressAndFlush - no file name\n");
        return -1;
    }
    // The cursor, not the size, marks the end of what is saved, so moving it back before the call
    // shortens the file.
    int m = cursor_;
    if (m < 0 || m > size_ || m > MAX_IMAGE_SIZE) {
        // A larger image could never be read back.
        diagErr("CompressedFile::compressAndFlush(%s) - image of %d bytes refused\n", fileName, m);
        return -1;
    }
    unsigned char* out = scratchOf(worstCaseCompressed(static_cast<size_t>(m)));
    unsigned long outLen = 0;
    if (!lzoCompress(image_, static_cast<unsigned long>(m), out, &outLen)) {
        diagErr("CompressedFile::compressAndFlush(%s) - compression failed\n", fileName);
        return -1;
    }
    uint8_t head[4];
    storeLE32(static_cast<uint32_t>(m), head);
    AtomicFile file;
    if (!file.open(resolvePath(fileName))) return -1;
    if (!file.write(head, 4) || !file.write(out, outLen)) {
        // Both parts must be written before commit; after a failed write the new file is given up.
        file.abandon();
        return -1;
    }
    return file.commit() ? 0 : -1;
}

void CompressedFile::releaseScratch() {
    lzoThread().scratch.reset();
    lzoThread().scratchLen = 0;
}

int CompressedFile::scratchSize() {
    return static_cast<int>(lzoThread().scratchLen);
}
