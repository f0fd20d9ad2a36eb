// A whole file held in memory as one byte image and stored on disk as a 4-byte little-endian
// uncompressed size followed by one LZO1X-999 stream. Records go in and out of the image through
// a cursor, as raw bytes in native (little-endian) order.
//
// One object is used by one thread at a time; different threads may read and write different
// files at once (the compressed-bytes scratch buffer and the LZO work memory are per thread).
#pragma once

#include <cstdint>
#include <cstdio>

class CompressedFile {
public:
    // Largest uncompressed size a file may state; anything above is treated as damage.
    static constexpr int MAX_IMAGE_SIZE = 16 * 1024 * 1024;

    // An image of capacity bytes for writing; size = capacity, cursor 0.
    explicit CompressedFile(int capacity);
    // Reads and decompresses the file. A file that cannot be opened gives an empty object and
    // prints nothing; a damaged one (short, implausible size, bad stream) gives an empty object
    // and a diagnostic.
    explicit CompressedFile(const char* fileName);
    ~CompressedFile();
    CompressedFile(const CompressedFile&) = delete;
    CompressedFile& operator=(const CompressedFile&) = delete;

    // Copy n bytes in/out at the cursor. Past either end of the image (a negative cursor
    // included): an ERROR line, nothing copied, cursor kept.
    // Both return true when the bytes were copied.
    bool cWrite(const void* src, int n);
    bool cRead(void* dst, int n);
    // One int in the file's native (little-endian) order, through cWrite / cRead.
    bool cWriteInt(int value);
    bool cReadInt(int& value);

    // Writes image bytes 0..cursor-1 as a compressed file, replacing any old file atomically.
    // Returns 0 on success, -1 on failure (with a diagnostic; the old file is left intact).
    int compressAndFlush(const char* fileName);

    bool hasImage() const { return image_ != nullptr; }
    int getSize() const { return size_; }
    int getCursor() const { return cursor_; }
    void setCursor(int cursor) { cursor_ = cursor; }
    int remaining() const { return size_ - cursor_; }
    const uint8_t* getImage() const { return image_; }
    uint8_t* getImage() { return image_; }

    // Frees the calling thread's scratch buffer (tests).
    static void releaseScratch();
    static int scratchSize();

private:
    uint8_t* image_ = nullptr;
    int size_ = 0;
    int cursor_ = 0;
};

// The size of an open file in bytes (from its status), -1 when it cannot be had.
long fileSize(FILE* f);

// LZO glue. lzoInit checks the library once per process and allocates the calling thread's
// 0x70000-byte LZO1X-999 work memory; later calls on that thread do nothing. Returns false when the library
// test failed.
bool lzoInit();
// LZO1X-999 into dst, which must hold srcLen + srcLen / 16 + 67 bytes; *outLen gets the length.
// Returns true on success.
bool lzoCompress(const uint8_t* src, unsigned long srcLen, uint8_t* dst, unsigned long* outLen);
// Safe LZO1X decompression: *inOutLen is dst's capacity on entry and the decompressed length on
// return. Returns true only when the stream was whole and fitted.
bool lzoDecompress(const uint8_t* src, unsigned long srcLen, uint8_t* dst, unsigned long* inOutLen);
