// MGL_Shape's stored forms: the shape record in plain files and compressed-file images, the
// run-length body, and the PCX writer and reader.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/Consistency.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/PalettePool.h"
#include "qel/graphics/PictureFile.h"

namespace {

// The transparent index, seven header integers, format flag, 12 format integers, palette flag,
// palette and pixel flag, in the order writeShapeImage emits them. It is the largest overhead,
// with format and palette both present.
constexpr int SHAPE_IMAGE_FIXED = 4 + 28 + 4 + 48 + 4 + 1024 + 4;  // 1116
// Seven integers; each row then adds 12 bytes and each word 2.
constexpr int RUN_IMAGE_FIXED = 28;

// Where record bytes come from: a plain file, a decompressed image or a compressed-file cursor.
// Every read states its size; a source never reads past its end or past the budget a record
// may take.
class Source {
public:
    explicit Source(size_t budget) : budget_(budget) {}
    virtual ~Source() = default;
    bool bytes(void* dst, size_t n) {
        // A request above the budget fails before the source is touched. The budget is charged
        // before the read, so a failed read still uses it up; callers give up at the first
        // failure.
        if (n > budget_) return false;
        budget_ -= n;
        return take(dst, n);
    }
    bool int32(int& v) {
        // The integer is assembled from little-endian bytes, so the host's byte order does not
        // matter. On failure v keeps its old value.
        unsigned char b[4];
        if (!bytes(b, 4)) return false;
        v = static_cast<int>(loadLE32(b));
        return true;
    }
    size_t budget() const { return budget_; }
    // Lets a reader tighten the limit once it knows that a plain body follows instead of a packed
    // one.
    void setBudget(size_t b) { budget_ = b; }

protected:
    // All or nothing: true means that exactly n bytes were delivered.
    virtual bool take(void* dst, size_t n) = 0;

private:
    size_t budget_;
};

class FileSource : public Source {
public:
    FileSource(FILE* f, size_t budget) : Source(budget), f_(f) {}

protected:
    bool take(void* dst, size_t n) override { return n == 0 || std::fread(dst, 1, n, f_) == n; }

private:
    // Borrowed: the caller opens and closes the file.
    FILE* f_;
};

class MemorySource : public Source {
public:
    // The budget equals the buffer size, so both limits run out together. The buffer must outlive
    // this object and must not be resized meanwhile.
    MemorySource(const uint8_t* p, size_t size) : Source(size), p_(p), left_(size) {}
    size_t left() const { return left_; }

protected:
    bool take(void* dst, size_t n) override {
        if (n > left_) return false;
        if (n) std::memcpy(dst, p_, n);
        p_ += n, left_ -= n;
        return true;
    }

private:
    const uint8_t* p_;
    size_t left_;
};

class CompressedSource : public Source {
public:
    CompressedSource(CompressedFile& cf, size_t budget) : Source(budget), cf_(cf) {}

protected:
    bool take(void* dst, size_t n) override {
        // A negative remaining() is ruled out before the cast, which would otherwise turn it into
        // a huge size.
        if (cf_.remaining() < 0 || static_cast<size_t>(cf_.remaining()) < n) return false;
        return n == 0 || cf_.cRead(dst, static_cast<int>(n));
    }

private:
    CompressedFile& cf_;
};

// Where record bytes go.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool bytes(const void* src, size_t n) = 0;
    bool int32(int v) {
        unsigned char b[4];
        storeLE32(static_cast<uint32_t>(v), b);
        return bytes(b, 4);
    }
};

class FileSink : public Sink {
public:
    explicit FileSink(FILE* f) : f_(f) {}
    bool bytes(const void* src, size_t n) override { return n == 0 || std::fwrite(src, 1, n, f_) == n; }

private:
    FILE* f_;
};

// Collects an image in memory so that its packed length can be written ahead of the data. Its
// bytes() returns true in every case, which is why callers ignore the result of the image writers
// here.
class VectorSink : public Sink {
public:
    std::vector<uint8_t> out;
    bool bytes(const void* src, size_t n) override {
        const auto* p = static_cast<const uint8_t*>(src);
        out.insert(out.end(), p, p + n);
        return true;
    }
};

class CompressedSink : public Sink {
public:
    explicit CompressedSink(CompressedFile& cf) : cf_(cf) {}
    bool bytes(const void* src, size_t n) override { return n == 0 || cf_.cWrite(src, static_cast<int>(n)); }

private:
    CompressedFile& cf_;
};

std::vector<uint8_t>& imageBuffer() {
    // One buffer serves every unpacked record, so its memory is reused. A MemorySource over it
    // points straight into it, so an image must be fully parsed before readPacked is called again.
    static std::vector<uint8_t> b;
    return b;
}

// LZO-packs an image behind the marker and its length.
bool writePacked(Sink& out, const std::vector<uint8_t>& image) {
    // Data that does not compress grows, and this is LZO's usual worst-case bound: 16000 bytes
    // need room for 16000 + 1000 + 67 = 17067.
    std::vector<uint8_t> packed(image.size() + image.size() / 16 + 67);
    unsigned long len = 0;
    if (!lzoCompress(image.data(), image.size(), packed.data(), &len)) return false;
    // readPacked refuses lengths above this limit, so it is tested before the marker is written.
    if (len > static_cast<unsigned long>(MGL_Shape::MAX_COMPRESSED))
        consistencyFailure("compressed shape record above 400000 bytes");
    return out.int32(static_cast<int>(MGL_Shape::RECORD_MARKER)) && out.int32(static_cast<int>(len)) &&
           out.bytes(packed.data(), len);
}

// Reads the length and data after a marker and unpacks them into the image buffer.
bool readPacked(Source& in, std::vector<uint8_t>& image, const char*& why) {
    int len;
    // The comma expression sets the reason and then returns false; the caller passes the reason to
    // refuse.
    if (!in.int32(len)) return why = "record cut short", false;
    // Checked before the allocation below, so a damaged length cannot ask for a huge or negative
    // size.
    if (len < 0 || len > MGL_Shape::MAX_COMPRESSED) return why = "compressed length above 400000", false;
    std::vector<uint8_t> packed(static_cast<size_t>(len));
    if (!in.bytes(packed.data(), packed.size())) return why = "record cut short", false;
    // The record does not store the unpacked size, so the buffer is opened to the full limit. out
    // goes in as the room available, comes back as the real length, and the buffer is then cut to
    // it.
    image.resize(MGL_Shape::MAX_IMAGE);
    unsigned long out = image.size();
    if (!lzoDecompress(packed.data(), packed.size(), image.data(), &out))
        return why = "image above 600000 or damaged", false;
    image.resize(out);
    return true;
}

}  // namespace

// Reading and writing the two images, shared by the plain, packed and compressed-file forms.
struct MGL_Shape::Access {
    static bool writeShapeImage(MGL_Shape& s, Sink& out) {
        // Needs a picture: callers run checkPictureSize first. Format, palette and pixels are each
        // optional and announced by a 0 or 1 flag.
        const ShapeBitmap& b = *s.bitmap_;
        // A buffer for a picture of zero area counts as absent, so flag 0 is written and the
        // reader leaves pixels null.
        bool pixels = b.pixels && static_cast<long>(b.bytesPerLine) * b.height != 0;
        // The three zeros after bytesPerLine fill header places that readShapeImage reads and
        // ignores.
        bool ok = out.int32(s.transparentIndex_) && out.int32(b.width) && out.int32(b.height) &&
                  out.int32(b.bitsPerPixel) && out.int32(b.bytesPerLine) && out.int32(0) && out.int32(0) &&
                  out.int32(0);
        ok = ok && out.int32(b.pixelFormat ? 1 : 0);
        if (ok && b.pixelFormat) {
            const PixelFormat& f = *b.pixelFormat;
            // The order is part of the format: four masks, then a position and adjust pair for
            // each channel. readShapeImage unpacks v[0] to v[11] in the same order.
            const int v[12] = {f.redMask,  f.greenMask,   f.blueMask, f.rsvdMask,   f.redPos,  f.redAdjust,
                               f.greenPos, f.greenAdjust, f.bluePos,  f.blueAdjust, f.rsvdPos, f.rsvdAdjust};
            for (int x : v) ok = ok && out.int32(x);
        }
        ok = ok && out.int32(b.palette ? 1 : 0);
        if (ok && b.palette) ok = out.bytes(b.palette, sizeof(PaletteEntry) * 256);
        ok = ok && out.int32(pixels ? 1 : 0);
        if (ok && pixels) ok = out.bytes(b.pixels->data(), static_cast<size_t>(b.bytesPerLine) * b.height);
        return ok;
    }

    // haveIndex: the transparent index was read already (a plain body).
    static bool readShapeImage(MGL_Shape& s, Source& in, bool haveIndex, int index) {
        // Everything is read into a local bitmap, and the shape's fields are assigned only after
        // the last read, so a record cut short does not leave a half-filled picture.
        const char* cut = "record cut short";
        if (!haveIndex && !in.int32(index)) return s.refuse(cut);
        // The last three values are read only to move past them.
        int head[7];
        for (int& v : head)
            if (!in.int32(v)) return s.refuse(cut);
        int width = head[0], height = head[1], bits = head[2], bytesPerLine = head[3];
        // bytesPerLine may exceed the width because of row padding but must not be smaller:
        // savePCX copies a full width out of every row.
        if (width < 0 || height < 0 || bytesPerLine < width || bits != 8)
            return s.refuse("bad picture header");
        auto bitmap = std::make_unique<ShapeBitmap>();
        bitmap->width = width, bitmap->height = height, bitmap->bitsPerPixel = bits,
        bitmap->bytesPerLine = bytesPerLine;
        int flag;
        if (!in.int32(flag)) return s.refuse(cut);
        if (flag) {
            int v[12];
            for (int& x : v)
                if (!in.int32(x)) return s.refuse(cut);
            auto f = std::make_unique<PixelFormat>();
            f->redMask = v[0], f->greenMask = v[1], f->blueMask = v[2], f->rsvdMask = v[3];
            f->redPos = v[4], f->redAdjust = v[5], f->greenPos = v[6], f->greenAdjust = v[7];
            f->bluePos = v[8], f->blueAdjust = v[9], f->rsvdPos = v[10], f->rsvdAdjust = v[11];
            bitmap->pixelFormat = std::move(f);
        }
        if (!in.int32(flag)) return s.refuse(cut);
        if (flag) {
            PaletteEntry pal[256];
            if (!in.bytes(pal, sizeof pal)) return s.refuse(cut);
            // pal is a local array, so the bitmap keeps what the pool returns and not this array's
            // address.
            bitmap->palette = palettePool().findOrAdd(pal);
        }
        if (!in.int32(flag)) return s.refuse(cut);
        if (flag) {
            // Multiplied in 64 bits because two large ints would overflow, and checked before the
            // allocation: 1000 bytes by 600 rows just passes, 601 rows do not.
            long long size = static_cast<long long>(bytesPerLine) * height;
            if (size > MAX_IMAGE) return s.refuse("picture above 600000 bytes");
            auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
            if (!in.bytes(pixels->data(), pixels->size())) return s.refuse(cut);
            bitmap->pixels = std::move(pixels);
        }
        s.bitmap_ = std::move(bitmap);
        s.width_ = width, s.height_ = height;
        s.transparentIndex_ = index;
        s.compressed_ = 0;
        s.applyTransparencyRule();
        return true;
    }

    static bool writeRunImage(MGL_Shape& s, Sink& out, bool toRGB565) {
        bool ok = out.int32(s.width_) && out.int32(s.height_) && out.int32(s.holes_) &&
                  out.int32(s.opaque_) && out.int32(s.transparentIndex_) && out.int32(s.rowsInUse_) &&
                  out.int32(static_cast<int>(s.words_.size()));
        for (const RowSpan& r : s.rows_)
            ok = ok && out.int32(r.first) && out.int32(r.count) && out.int32(r.holes);
        // Conversion works on a copy, so writing a shape leaves its own words untouched.
        std::vector<uint16_t> words = s.words_;
        // writeRunLength asks for RGB565 and serializeC does not. With no current graphics system
        // the words go out unconverted.
        if (toRGB565)
            if (GraphicsSystem* gs = currentGraphicsSystem())
                gs->pixelsToRGB565(words.data(), static_cast<int>(words.size()));
        // Words are split low byte first, whatever the host's order: 0x1234 is stored as 34 12.
        std::vector<uint8_t> bytes(words.size() * 2);
        for (size_t i = 0; i < words.size(); ++i)
            bytes[2 * i] = static_cast<uint8_t>(words[i]),
                      bytes[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
        return ok && out.bytes(bytes.data(), bytes.size());
    }

    // haveWidth: the width was read already (a plain body).
    static bool readRunImage(MGL_Shape& s, Source& in, bool haveWidth, int width, bool fromRGB565) {
        const char* cut = "record cut short";
        int f[7];
        // In a plain body the width was already read while looking for the marker, so the loop
        // starts at the second field.
        f[0] = width;
        for (int i = haveWidth ? 1 : 0; i < 7; ++i)
            if (!in.int32(f[i])) return s.refuse(cut);
        int height = f[1], rowsInUse = f[5], n = f[6];
        if (f[0] < 0 || height < 0 || n < 0) return s.refuse("bad run-length header");
        // The conversion never makes more: wider than 255 or above 200000 pixels.
        if (f[0] > MAX_RUN_WIDTH || 2LL * f[0] * height > MAX_COMPRESSED)
            return s.refuse("run-length picture too large");
        // 100 rows and 5000 words make 28 + 1200 + 10000 = 11228 bytes. The 64-bit sum bounds both
        // height and n before anything is allocated from them.
        long long size = RUN_IMAGE_FIXED + 12LL * height + 2LL * n;
        if (size > MAX_IMAGE) return s.refuse("run-length image above 600000 bytes");
        if (rowsInUse < 0 || rowsInUse > height) return s.refuse("rows in use above the height");
        std::vector<RowSpan> rows(static_cast<size_t>(height));
        long long total = 0;
        for (RowSpan& r : rows) {
            if (!in.int32(r.first) || !in.int32(r.count) || !in.int32(r.holes)) return s.refuse(cut);
            // An empty row is stored as first -1 with count 0. Otherwise the span must lie inside
            // the picture: at width 10, a row starting at 4 may hold up to 6 pixels. Comparing
            // with the width minus first avoids overflow in first + count.
            bool empty = r.first == -1 && r.count == 0;
            bool span = r.first >= 0 && r.first < f[0] && r.count >= 0 && r.count <= f[0] - r.first;
            if (!empty && !span) return s.refuse("bad row span");
            total += r.count;
        }
        // Rows of 3, 0 and 5 pixels need exactly 8 words. Without this test the spans could claim
        // more words than were stored.
        if (total != n) return s.refuse("row counts differ from the word count");
        std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
        if (!in.bytes(bytes.data(), bytes.size())) return s.refuse(cut);
        std::vector<uint16_t> words(static_cast<size_t>(n));
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // Undoes the conversion made by writeRunImage, and must be requested for just the form
        // that was written with it: the packed one.
        if (fromRGB565)
            if (GraphicsSystem* gs = currentGraphicsSystem()) gs->pixelsFromRGB565(words.data(), n);
        // From here on nothing can be refused, so the shape takes over the checked rows and words
        // together with the flag that marks it as run-length.
        s.releasePixels();
        s.width_ = f[0], s.height_ = height, s.holes_ = f[2], s.opaque_ = f[3], s.transparentIndex_ = f[4];
        s.rowsInUse_ = rowsInUse;
        s.rows_ = std::move(rows);
        s.words_ = std::move(words);
        s.compressed_ = 1;
        return true;
    }

    static void checkRunSize(MGL_Shape& s) {
        // The same sum as in readRunImage, so the writer stops at an image that the reader would
        // refuse.
        if (RUN_IMAGE_FIXED + 12LL * s.height_ + 2LL * static_cast<long long>(s.words_.size()) > MAX_IMAGE)
            consistencyFailure("run-length image above 600000 bytes");
    }

    static void checkPictureSize(MGL_Shape& s) {
        if (!s.bitmap_) consistencyFailure("picture body of a shape without a picture");
        // The fixed part counts format and palette even if the picture lacks them. 1000 bytes by
        // 598 rows gives 599116 and passes; 599 rows give 600116 and fail.
        if (SHAPE_IMAGE_FIXED + static_cast<long long>(s.bitmap_->bytesPerLine) * s.bitmap_->height >
            MAX_IMAGE)
            consistencyFailure("shape image above 600000 bytes");
    }

    // The part after the version: the compressed flag and either body.
    static bool readBody(MGL_Shape& s, Source& in, bool packedForm) {
        // The first integer has two meanings: below RECORD_VERSION it is itself the opaque flag
        // and a picture body follows; otherwise the compressed flag comes next, and the opaque
        // flag is stored only for pictures.
        int v;
        if (!in.int32(v)) return s.refuse("record cut short");
        int opaque;
        if (v < RECORD_VERSION) {
            opaque = v;
        } else {
            int compressed;
            if (!in.int32(compressed)) return s.refuse("record cut short");
            if (compressed) {
                s.releasePixels();
                // packedForm is true for plain files, where the body may be LZO-packed behind a
                // marker, and false for compressed files, where it follows directly.
                if (packedForm) return readRunLengthFrom(s, in);
                diagOut("\t\tMGL_Shape::deserializeCompressedC()\n");
                // Cleared before reading, so a record refused further on does not leave the
                // earlier rows and words in the shape.
                s.rows_.clear(), s.words_.clear();
                return readRunImage(s, in, false, 0, false);
            }
            if (!in.int32(opaque)) return s.refuse("record cut short");
        }
        s.makeEmpty();
        // Set after makeEmpty, so the reset cannot overwrite the flag just read.
        s.opaque_ = opaque;
        if (!packedForm) return readShapeImage(s, in, false, 0);
        int first;
        if (!in.int32(first)) return s.refuse("record cut short");
        // This integer is either the marker of a packed image or the transparent index that opens
        // a plain one.
        if (static_cast<uint32_t>(first) == RECORD_MARKER) {
            const char* why = nullptr;
            std::vector<uint8_t>& image = imageBuffer();
            if (!readPacked(in, image, why)) return s.refuse(why);
            MemorySource mem(image.data(), image.size());
            return readShapeImage(s, mem, false, 0);
        }
        // A plain body obeys the limits of a packed one.
        in.setBudget(std::min<size_t>(in.budget(), MAX_IMAGE - 4));
        // first is handed on as the transparent index. Its 4 bytes are already consumed, which is
        // why the budget is MAX_IMAGE - 4.
        return readShapeImage(s, in, true, first);
    }

    static bool readRunLengthFrom(MGL_Shape& s, Source& in) {
        s.rows_.clear(), s.words_.clear();
        int first;
        if (!in.int32(first)) return s.refuse("record cut short");
        // As in readBody, one integer decides the form, but in a plain body it is the width.
        if (static_cast<uint32_t>(first) == RECORD_MARKER) {
            const char* why = nullptr;
            std::vector<uint8_t>& image = imageBuffer();
            if (!readPacked(in, image, why)) return s.refuse(why);
            MemorySource mem(image.data(), image.size());
            // Packed words were stored as RGB565 and are converted back; the plain body below
            // keeps its words as read.
            return readRunImage(s, mem, false, 0, true);
        }
        in.setBudget(std::min<size_t>(in.budget(), MAX_IMAGE - 4));
        return readRunImage(s, in, true, first, false);
    }
};

bool MGL_Shape::writeRunLength(FILE* file) {
    // The record written here starts at the marker, without version or flags. writeRaw puts those
    // in front, while readRunLength expects a record that begins as this one does.
    Access::checkRunSize(*this);
    VectorSink image;
    Access::writeRunImage(*this, image, true);
    FileSink out(file);
    return writePacked(out, image.out);
}

bool MGL_Shape::readRunLength(FILE* file) {
    // The file itself gets no overall limit; readPacked bounds a packed body, and the budget is
    // narrowed for a plain one.
    FileSource in(file, SIZE_MAX);
    return Access::readRunLengthFrom(*this, in);
}

bool MGL_Shape::writeRaw(FILE* file) {
    FileSink out(file);
    // Version and compressed flag lead both forms, in the order readBody takes them. The opaque
    // flag follows only for a picture, since a run-length image carries its own.
    if (!out.int32(RECORD_VERSION) || !out.int32(compressed_)) return false;
    if (compressed_) return writeRunLength(file);
    Access::checkPictureSize(*this);
    VectorSink image;
    Access::writeShapeImage(*this, image);
    return out.int32(opaque_) && writePacked(out, image.out);
}

bool MGL_Shape::readRaw(FILE* file) {
    FileSource in(file, SIZE_MAX);
    return Access::readBody(*this, in, true);
}

bool MGL_Shape::serializeC(CompressedFile& file) {
    diagOut("\tMGL_Shape::serializeC()\n");
    CompressedSink out(file);
    if (!out.int32(RECORD_VERSION) || !out.int32(compressed_)) return false;
    if (compressed_) {
        diagOut("\t\tMGL_Shape::serializeCompressedC()\n");
        Access::checkRunSize(*this);
        // The words go out unconverted, matching the false that readBody passes for this form.
        return Access::writeRunImage(*this, out, false);
    }
    Access::checkPictureSize(*this);
    return out.int32(opaque_) && Access::writeShapeImage(*this, out);
}

bool MGL_Shape::deserializeC(CompressedFile& file) {
    diagOut("\tMGL_Shape::deserializeC()\n");
    // The compressed-file form has no marker: both bodies are stored plainly, within the limits
    // of a packed record.
    CompressedSource in(file, MAX_IMAGE + 12);
    // The 12 bytes allowed beyond MAX_IMAGE cover the version, compressed flag and opaque flag
    // ahead of a picture body.
    return Access::readBody(*this, in, false);
}

int MGL_Shape::getSerializedSize() {
    // Counts what serializeC writes: 8 bytes of version and flag plus the 28-byte run header make
    // 36. Two rows with 15 words give 36 + 24 + 30 = 90.
    if (compressed_) return 36 + 12 * height_ + 2 * static_cast<int>(words_.size());
    // Fourteen integers: version, compressed flag, opaque flag, transparent index, seven header
    // values and three presence flags. Optional parts are added only when present, unlike in
    // checkPictureSize.
    int size = 56;
    if (bitmap_) {
        if (bitmap_->pixelFormat) size += 48;
        if (bitmap_->palette) size += 1024;
        if (bitmap_->pixels) size += bitmap_->bytesPerLine * bitmap_->height;
    }
    return size;
}

void MGL_Shape::savePCX(const char* path) {
    if (!bitmap_) {
        diagOut("savePCX - no bitmap!!!! filename=%s\n", path ? path : "");
        return;
    }
    // Sizes outside the range write no file and give no message.
    if (width_ < 0 || height_ < 0 || width_ > LoadedPicture::MAX_SIDE || height_ > LoadedPicture::MAX_SIDE)
        return;
    PcxImage pcx;
    pcx.width = width_, pcx.height = height_;
    // Starts as all zeros, so a picture without pixels is saved as index 0 throughout. The copy
    // below drops the padding at the end of each source row.
    pcx.pixels.assign(static_cast<size_t>(width_) * height_, 0);
    if (bitmap_->pixels)
        for (int y = 0; y < height_; ++y)
            std::memcpy(pcx.pixels.data() + static_cast<size_t>(y) * width_,
                        bitmap_->pixels->data() + static_cast<size_t>(y) * bitmap_->bytesPerLine,
                        static_cast<size_t>(width_));
    if (bitmap_->palette) {
        std::memcpy(pcx.palette, bitmap_->palette, sizeof pcx.palette);
    } else {
        // Without a palette, each index becomes the grey of the same value.
        for (int i = 0; i < 256; ++i)
            pcx.palette[i].red = pcx.palette[i].green = pcx.palette[i].blue = static_cast<uint8_t>(i);
    }
    pcx.save(path);
}

int PcxImage::save(const char* path) const {
    FILE* f = openFile(path, "wb");
    if (!f) {
        diagOut("Failed to open %s\n", path ? path : "");
        return -1;
    }
    unsigned char header[128] = {};
    // The PCX signature, format version, run-length encoding flag and 8 bits per pixel.
    header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;
    auto put16 = [&](int at, int v) {
        header[at] = static_cast<unsigned char>(v), header[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    // PCX stores the last column and row, not the size: a width of 640 is written as 639. The
    // matching first column and row stay 0 from the initializer.
    put16(8, width - 1), put16(10, height - 1);
    header[65] = 1;
    put16(66, width);
    put16(68, 1);
    diagOut("Writing header, w,h = %d,%d\n", width, height);
    std::vector<unsigned char> out(header, header + 128);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        int i = 0;
        while (i < width) {
            // j counts neighbours equal to the one before, one less than the run's length. Three
            // 5s give j = 2 and the bytes C2 05; the third 5 is then handled by itself as 05. The
            // cap of 63 is what the six count bits hold, and runs stop at the row's end.
            int j = 0;
            while (j < 63 && i + j + 1 < width && row[i + j] == row[i + j + 1]) ++j;
            if (j >= 1) {
                out.push_back(static_cast<unsigned char>(0xC0 + j));
                out.push_back(row[i]);
                i += j;
            } else {
                // A byte with its top two bits set would be read as a count, so it is written as a
                // run of one: C8 becomes C1 C8.
                if (row[i] >= 0xC0) out.push_back(0xC1);
                out.push_back(row[i]);
                ++i;
            }
        }
    }
    // The value 12 announces the 256-colour palette, whose 768 bytes must be the last in the file.
    out.push_back(12);
    for (const PaletteEntry& e : palette) out.push_back(e.red), out.push_back(e.green), out.push_back(e.blue);
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Buffered data may only fail to reach the disk at this point, so its result counts too.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

int PcxImage::load(const char* path) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        diagOut("Failed to open %s\n", path ? path : "");
        return -1;
    }
    // Parsing fills a separate picture, so a failed load leaves this image's size, pixels and
    // palette as they were.
    LoadedPicture pic;
    std::string why;
    if (!readPcxPicture(bytes.data(), bytes.size(), pic, why)) {
        diagOut("Failed to load bitmap! %s\n", path ? path : "");
        return -1;
    }
    width = pic.width, height = pic.height;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // Rows are copied one by one because the loaded picture may pad them, while pixels holds
    // exactly width bytes a row, as save expects.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width,
                    pic.pixels.data() + static_cast<size_t>(y) * pic.bytesPerLine,
                    static_cast<size_t>(width));
    std::memcpy(palette, pic.palette, sizeof palette);
    return 0;
}
