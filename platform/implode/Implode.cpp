#include "platform/implode/Implode.h"

#include <cstring>
#include <memory>

namespace implode {
namespace {

// --- The format's fixed codes -------------------------------------------------------------
// Code lengths in run-length form: each byte is (repeat - 1) << 4 | length, for the symbols
// in order. Codes are canonical (shorter codes first, then by symbol) and travel with every
// bit inverted, first bit of the code first, in an LSB-first bit stream.
constexpr unsigned char LENGTH_CODE_RUNS[] = {2, 35, 36, 53, 38, 23};
constexpr unsigned char DIST_CODE_RUNS[] = {2, 20, 53, 230, 247, 151, 248};
constexpr unsigned char LITERAL_CODE_RUNS[] = {
    11, 124, 8,  7,  28, 7,  188, 13,  76,  4,   10,  8,   12, 10, 12, 10, 8,  23, 8,  9,  7,  6,  7,  8,  7,
    6,  55,  8,  23, 24, 12, 11,  7,   9,   11,  12,  6,   7,  22, 5,  7,  24, 6,  11, 9,  6,  7,  22, 7,  11,
    38, 7,   9,  8,  25, 11, 8,   11,  9,   12,  8,   12,  5,  38, 5,  38, 5,  11, 7,  5,  6,  21, 6,  10, 53,
    8,  7,   24, 10, 27, 44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};

// Length symbols: base length and extra bits. Symbol 15 with all extra bits set (519) ends the stream.
constexpr int LENGTH_BASE[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr int LENGTH_EXTRA[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int MIN_MATCH = 2;
constexpr int MAX_MATCH = 518;
constexpr int END_LENGTH = 519;
constexpr int MAX_DIST_LEN2 = 256;  // a length-2 match keeps only 2 low distance bits

constexpr int LIT_BITS = 13;  // longest literal code
constexpr int LEN_BITS = 7;
constexpr int DIST_BITS = 8;

struct Code {
    uint16_t bits;  // in stream order, ready for an LSB-first writer
    uint8_t length;
};

// Fills the codes of the symbols and the decoding table over the next tableBits stream bits
// (symbol | code length << 8; 0 where no code matches).
template <int N, size_t R>
void buildCodes(const unsigned char (&runs)[R], Code (&code)[N], uint16_t* table, int tableBits) {
    int lengths[N] = {};
    int n = 0;
    for (unsigned char r : runs) {
        for (int k = 0; k <= (r >> 4) && n < N; ++k) lengths[n++] = r & 15;
    }
    int first = 0;
    for (int len = 1; len <= 15; ++len) {
        for (int s = 0; s < N; ++s) {
            if (lengths[s] != len) continue;
            const int canonical = first++;
            uint16_t stream = 0;
            for (int b = 0; b < len; ++b) {
                // Stream bit b is the inverted code bit len-1-b.
                if (!((canonical >> (len - 1 - b)) & 1)) stream |= static_cast<uint16_t>(1u << b);
            }
            code[s] = {stream, static_cast<uint8_t>(len)};
            for (int hi = 0; hi < (1 << (tableBits - len)); ++hi) {
                table[stream | (hi << len)] = static_cast<uint16_t>(s | len << 8);
            }
        }
        first <<= 1;
    }
}

struct Tables {
    Code lit[256];
    Code len[16];
    Code dist[64];
    uint16_t litDecode[1 << LIT_BITS];
    uint16_t lenDecode[1 << LEN_BITS];
    uint16_t distDecode[1 << DIST_BITS];
    // Length symbol of each match length 2..519.
    uint8_t lengthSymbol[END_LENGTH + 1];
    // Bits each choice costs the encoder: a literal by mode (flag and code), a match length
    // (flag, length code and extra bits), a distance code.
    uint8_t litCost[2][256];
    uint8_t lenCost[MAX_MATCH + 1];
    uint8_t distCost[64];

    Tables() {
        std::memset(litDecode, 0, sizeof litDecode);
        std::memset(lenDecode, 0, sizeof lenDecode);
        std::memset(distDecode, 0, sizeof distDecode);
        buildCodes(LITERAL_CODE_RUNS, lit, litDecode, LIT_BITS);
        buildCodes(LENGTH_CODE_RUNS, len, lenDecode, LEN_BITS);
        buildCodes(DIST_CODE_RUNS, dist, distDecode, DIST_BITS);
        for (int s = 0; s < 16; ++s) {
            for (int e = 0; e < (1 << LENGTH_EXTRA[s]); ++e) {
                const int l = LENGTH_BASE[s] + e;
                if (l <= END_LENGTH) lengthSymbol[l] = static_cast<uint8_t>(s);
            }
        }
        for (int b = 0; b < 256; ++b) {
            litCost[0][b] = 1 + 8;
            litCost[1][b] = static_cast<uint8_t>(1 + lit[b].length);
        }
        lenCost[0] = lenCost[1] = 0;
        for (int l = MIN_MATCH; l <= MAX_MATCH; ++l) {
            const int s = lengthSymbol[l];
            lenCost[l] = static_cast<uint8_t>(1 + len[s].length + LENGTH_EXTRA[s]);
        }
        for (int s = 0; s < 64; ++s) distCost[s] = dist[s].length;
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

int dictBitsOf(int dictSize) {
    switch (dictSize) {
        case DICT_1024:
            return 4;
        case DICT_2048:
            return 5;
        case DICT_4096:
            return 6;
        default:
            return 0;
    }
}

// --- Bit writer ----------------------------------------------------------------------------
class BitWriter {
public:
    BitWriter(uint8_t* out, size_t cap) : out_(out), end_(out + cap), at_(out) {}

    // n <= 32
    void put(uint32_t value, int n) {
        acc_ |= static_cast<uint64_t>(value) << fill_;
        fill_ += n;
        if (fill_ >= 32) {
            if (end_ - at_ >= 4) {
                at_[0] = static_cast<uint8_t>(acc_);
                at_[1] = static_cast<uint8_t>(acc_ >> 8);
                at_[2] = static_cast<uint8_t>(acc_ >> 16);
                at_[3] = static_cast<uint8_t>(acc_ >> 24);
                at_ += 4;
            } else {
                full_ = true;
            }
            acc_ >>= 32;
            fill_ -= 32;
        }
    }
    // Writes what is left, padded to a whole byte; false when it did not all fit.
    bool finish() {
        while (fill_ > 0 && !full_) {
            if (at_ == end_) {
                full_ = true;
                break;
            }
            *at_++ = static_cast<uint8_t>(acc_);
            acc_ >>= 8;
            fill_ -= 8;
        }
        return !full_;
    }
    bool full() const { return full_; }
    size_t written() const { return static_cast<size_t>(at_ - out_); }

private:
    uint8_t* out_;
    uint8_t* end_;
    uint8_t* at_;
    uint64_t acc_ = 0;
    int fill_ = 0;
    bool full_ = false;
};

// --- Implode -------------------------------------------------------------------------------
// Optimal parsing: within each block, the cheapest sequence of literals and matches in exact
// bits is found, then written out. Every position is entered in hash chains of 4-byte contexts
// (cheap: two stores), so that skipping the search inside a long match does not hide those
// positions from later searches; tables of 3-byte and 2-byte hashes give the nearest shorter
// matches. A search walks the chain nearest first and lists, for each length that improves on
// the previous one, its nearest match.
constexpr int BLOCK = 4096;
constexpr int RING = 8192;     // > the largest dictionary, so chain links stay valid while in reach
constexpr int HASH_BITS = 12;  // at most; small inputs use fewer, and a smaller ring, to stay in cache
constexpr int HASH_SIZE = 1 << HASH_BITS;
// Search effort, chosen on message batches of 1.5-2 KB (see bench/bench_implode.cpp).
constexpr int MAX_CHAIN = 256;   // chain links followed per search
constexpr int GOOD_LENGTH = 64;  // a search stops at a match this long
constexpr int NICE_LENGTH = 8;   // from this length on, the positions inside a match are not searched
constexpr int LOOKAHEAD = 1;     // ... except this many right after its start

struct Match {
    uint16_t len;
    uint16_t dist;
};

// Newest position of each hash (all bits set: none) and the links to older ones. Inputs shorter
// than 64 KB keep 16-bit positions: half the cache lines to fill and to clear.
template <typename Pos>
struct Chains {
    Pos head4[HASH_SIZE];
    Pos head3[HASH_SIZE];
    Pos head2[HASH_SIZE];
    Pos prev[RING];
};

struct Work {
    union {
        Chains<uint16_t> narrow;
        Chains<uint32_t> wide;
    };
    uint64_t state[BLOCK + 1];  // see Encoder::step
    uint16_t path[BLOCK + 1];
};

// Length of the common prefix of a and b (a before b), from `from` up to limit. Words are read
// past limit while b's word stays inside the input (it ends at end), which saves the byte loop.
inline int commonLength(const uint8_t* a, const uint8_t* b, int from, int limit, const uint8_t* end) {
    int len = from;
    while (len < limit && b + len + 8 <= end) {
        uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) {
            len += __builtin_ctzll(x ^ y) >> 3;
            return len < limit ? len : limit;
        }
        len += 8;
    }
    if (len >= limit) return limit;
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

template <typename Pos>
struct Encoder {
    const Tables& t = tables();
    const uint8_t* in;
    size_t n;
    const uint8_t* end;
    int dictSize;
    int dictBits;
    bool ascii;
    Work& w;
    Chains<Pos>& h;
    int hashShift;
    uint32_t ringMask;
    const uint8_t* litCost;
    const uint8_t* lenCost;
    const uint8_t* distCost;

    Encoder(const uint8_t* in_, size_t n_, int dictSize_, bool ascii_, Work& w_, Chains<Pos>& h_)
        : in(in_),
          n(n_),
          end(in_ + n_),
          dictSize(dictSize_),
          dictBits(dictBitsOf(dictSize_)),
          ascii(ascii_),
          w(w_),
          h(h_),
          litCost(t.litCost[ascii_ ? 1 : 0]),
          lenCost(t.lenCost),
          distCost(t.distCost) {
        // An input that fits the ring never reuses a slot; a longer one needs a ring larger than
        // the dictionary, so that a link is not overwritten while its position is in reach.
        int bits = 8;
        while (bits < 13 && (size_t{1} << bits) < n) ++bits;
        ringMask = (1u << bits) - 1;
        const int hashBits = bits < HASH_BITS ? bits : HASH_BITS;
        hashShift = 32 - hashBits;
        const size_t heads = sizeof(Pos) << hashBits;
        std::memset(h.head4, 0xFF, heads);
        std::memset(h.head3, 0xFF, heads);
        std::memset(h.head2, 0xFF, heads);
    }

    // An empty slot is out of reach too: every position is below it.
    bool inReach(size_t c, size_t p) const { return p - c <= static_cast<size_t>(dictSize); }

    // Hash slots of the 2-, 3- and 4-byte contexts at p (p + 2 <= n; missing bytes count as 0).
    void hashes(size_t p, uint32_t& h2, uint32_t& h3, uint32_t& h4) const {
        const uint8_t* cur = in + p;
        uint32_t v = 0;
        if (p + 4 <= n) {
            std::memcpy(&v, cur, 4);
        } else {
            for (size_t i = 0; i < n - p; ++i) v |= static_cast<uint32_t>(cur[i]) << (8 * i);
        }
        h2 = ((v & 0xFFFFu) * 2654435761u) >> hashShift;
        h3 = ((v & 0xFFFFFFu) * 2654435761u) >> hashShift;
        h4 = (v * 2654435761u) >> hashShift;
    }

    // Lists the matches of atLeast (3 or more) bytes or longer at p (increasing length, each the
    // nearest of its length), sets pairDist to the distance of the nearest 2-byte match within
    // the reach of a length-2 match (or 0; only looked for when atLeast is 3), then enters p in
    // every table. Returns how many matches.
    int visit(size_t p, Match* out, int& pairDist, int atLeast) {
        pairDist = 0;
        if (p + 2 > n) return 0;
        uint32_t h2, h3, h4;
        hashes(p, h2, h3, h4);
        const uint8_t* cur = in + p;
        const size_t c2 = h.head2[h2];
        h.head2[h2] = static_cast<Pos>(p);
        // Branch-free: whether a pair matches is as good as random.
        const size_t d2 = p - c2;
        const bool near2 = d2 <= static_cast<size_t>(MAX_DIST_LEN2 < dictSize ? MAX_DIST_LEN2 : dictSize);
        uint16_t was, now;
        std::memcpy(&was, in + (near2 ? c2 : p), 2);
        std::memcpy(&now, cur, 2);
        pairDist = near2 && was == now && atLeast == MIN_MATCH + 1 ? static_cast<int>(d2) : 0;
        if (p + 3 > n) return 0;
        const size_t c3 = h.head3[h3];
        h.head3[h3] = static_cast<Pos>(p);
        const int limit = n - p < static_cast<size_t>(MAX_MATCH) ? static_cast<int>(n - p) : MAX_MATCH;
        int best = atLeast - 1, found = 0;
        if (inReach(c3, p)) {
            const int len = commonLength(in + c3, cur, 0, limit, end);
            out[0] = {static_cast<uint16_t>(len), static_cast<uint16_t>(p - c3)};
            found = len > best;
            best = len > best ? len : best;
        }
        if (p + 4 > n) return found;
        Pos& head = h.head4[h4];
        size_t c = head;
        h.prev[p & ringMask] = head;
        head = static_cast<Pos>(p);
        const int enough = limit < GOOD_LENGTH ? limit : GOOD_LENGTH;
        for (int chain = MAX_CHAIN; chain > 0 && best < enough && inReach(c, p); --chain) {
            const uint8_t* cand = in + c;
            // Only a candidate that also matches the byte after the best so far can beat it.
            if (cand[best] == cur[best]) {
                const int len = commonLength(cand, cur, 0, limit, end);
                if (len > best) {
                    best = len;
                    out[found++] = {static_cast<uint16_t>(len), static_cast<uint16_t>(p - c)};
                }
            }
            // Links only lead to older positions, and a slot is reused only after its position
            // is out of reach (see ringMask).
            c = h.prev[c & ringMask];
        }
        return found;
    }

    // Length of the match with the nearest earlier position of the same 3-byte context (its
    // distance in dist), or 0; then enters p in every table.
    int nearest3(size_t p, int& dist) {
        if (p + 3 > n) {
            enter(p);
            return 0;
        }
        uint32_t h2, h3, h4;
        hashes(p, h2, h3, h4);
        const size_t c3 = h.head3[h3];
        int len = 0;
        if (inReach(c3, p)) {
            const int limit = n - p < static_cast<size_t>(MAX_MATCH) ? static_cast<int>(n - p) : MAX_MATCH;
            len = commonLength(in + c3, in + p, 0, limit, end);
            dist = static_cast<int>(p - c3);
        }
        h.head2[h2] = static_cast<Pos>(p);
        h.head3[h3] = static_cast<Pos>(p);
        if (p + 4 <= n) {
            h.prev[p & ringMask] = h.head4[h4];
            h.head4[h4] = static_cast<Pos>(p);
        }
        return len;
    }

    // Enters p in every table without searching.
    void enter(size_t p) {
        if (p + 2 > n) return;
        uint32_t h2, h3, h4;
        hashes(p, h2, h3, h4);
        h.head2[h2] = static_cast<Pos>(p);
        if (p + 3 > n) return;
        h.head3[h3] = static_cast<Pos>(p);
        if (p + 4 > n) return;
        h.prev[p & ringMask] = h.head4[h4];
        h.head4[h4] = static_cast<Pos>(p);
    }

    int matchCost(int len, int dist) const {
        if (len == 2) return lenCost[2] + distCost[(dist - 1) >> 2] + 2;
        return lenCost[len] + distCost[(dist - 1) >> dictBits] + dictBits;
    }

    void putLiteral(BitWriter& bw, uint8_t b) const {
        if (ascii) {
            bw.put(static_cast<uint32_t>(t.lit[b].bits) << 1, t.lit[b].length + 1);
        } else {
            bw.put(static_cast<uint32_t>(b) << 1, 9);
        }
    }

    void putMatch(BitWriter& bw, int len, int dist) const {
        const int s = t.lengthSymbol[len];
        uint32_t v = 1u | static_cast<uint32_t>(t.len[s].bits) << 1;
        int nb = 1 + t.len[s].length;
        v |= static_cast<uint32_t>(len - LENGTH_BASE[s]) << nb;
        nb += LENGTH_EXTRA[s];
        bw.put(v, nb);
        if (len == END_LENGTH) return;
        const int lowBits = len == 2 ? 2 : dictBits;
        const int d = dist - 1;
        const Code& dc = t.dist[d >> lowBits];
        bw.put(dc.bits | static_cast<uint32_t>(d & ((1 << lowBits) - 1)) << dc.length, dc.length + lowBits);
    }

    // Parses and writes in[start .. start+count).
    // A step's state packs its cost (high half) with how it was reached (low half: length,
    // and distance << 16), so that keeping the cheaper of two is one branch-free minimum.
    static uint64_t step(uint32_t cost, int len, int dist) {
        return static_cast<uint64_t>(cost) << 32 | static_cast<uint32_t>(len) |
               static_cast<uint32_t>(dist) << 16;
    }
    static void relax(uint64_t& slot, uint64_t candidate) { slot = candidate < slot ? candidate : slot; }

    // Writes the whole input and the end code.
    void encode(BitWriter& bw) {
        for (size_t start = 0; start < n && !bw.full(); start += BLOCK) {
            const size_t left = n - start;
            encodeBlock(bw, start, static_cast<int>(left < BLOCK ? left : BLOCK));
        }
        putMatch(bw, END_LENGTH, 0);
    }

    // Parses and writes in[start .. start+count).
    void encodeBlock(BitWriter& bw, size_t start, int count) {
        uint64_t* state = w.state;
        state[0] = 0;
        for (int k = 1; k <= count; ++k) state[k] = ~uint64_t{0};
        Match matches[MAX_MATCH];
        // After a long match at k, the position after k is still weighed (a longer match may
        // start there), then the rest of the long match is stepped over.
        int skipFrom = 0, skipTo = 0;
        int k = 0;
        while (k < count) {
            if (k >= skipFrom && k < skipTo) {
                // These positions are only entered, for later searches: the search is what costs.
                for (int j = k; j < skipTo; ++j) enter(start + static_cast<size_t>(j));
                k = skipTo;
                continue;
            }
            const size_t p = start + static_cast<size_t>(k);
            const uint32_t here = static_cast<uint32_t>(state[k] >> 32);
            if (k < skipTo && skipTo - k >= NICE_LENGTH) {
                // Looking past the start of a long match, whatever lands inside the window is
                // left out (see below), and the chains seldom find more than the nearest 3-byte
                // context: a match from there that reaches as far may be nearer, or go further.
                const int reach = skipTo - k;
                int d = 0;
                int len = nearest3(p, d);
                len = len < count - k ? len : count - k;
                if (len >= reach) {
                    const uint32_t base =
                        here + static_cast<uint32_t>(distCost[(d - 1) >> dictBits] + dictBits);
                    for (int l = reach; l <= len; ++l) relax(state[k + l], step(base + lenCost[l], l, d));
                }
                ++k;
                continue;
            }
            int d2 = 0;
            // Right after a long match's start only a match that reaches as far is of interest: it
            // may be nearer, or go further.
            const int found = visit(p, matches, d2, k < skipTo ? skipTo - k : MIN_MATCH + 1);
            relax(state[k + 1], step(here + litCost[in[p]], 1, 0));
            const int room = count - k < MAX_MATCH ? count - k : MAX_MATCH;
            if (room >= MIN_MATCH) {
                const uint64_t pair = step(here + static_cast<uint32_t>(matchCost(2, d2 ? d2 : 1)), 2, d2);
                relax(state[k + 2], d2 ? pair : ~uint64_t{0});
            }
            int longest = found == 0 ? 0 : matches[found - 1].len;
            if (longest > room) longest = room;
            // Looking ahead never moves the window: its end is where the long match lands.
            if (longest >= NICE_LENGTH && k >= skipTo) {
                skipFrom = k + 1 + LOOKAHEAD;
                skipTo = k + longest;
            }
            // Positions inside the window are never stepped from, so no length that lands there
            // needs weighing: lengths skipFrom-k .. skipTo-k-1 are left out.
            const int gapFrom = skipFrom - k, gapTo = skipTo - k;
            // Each length is reached with the nearest match that long.
            for (int m = 0, from = 3; from <= longest; ++m) {
                const int len = matches[m].len < longest ? matches[m].len : longest;
                const int d = matches[m].dist;
                const uint32_t base = here + static_cast<uint32_t>(distCost[(d - 1) >> dictBits] + dictBits);
                const int below = len < gapFrom - 1 ? len : gapFrom - 1;
                for (int l = from; l <= below; ++l) relax(state[k + l], step(base + lenCost[l], l, d));
                for (int l = from > gapTo ? from : gapTo; l <= len; ++l) {
                    relax(state[k + l], step(base + lenCost[l], l, d));
                }
                from = len + 1;
            }
            ++k;
        }
        // Walk back from the end and write the chosen steps in order.
        int steps = 0;
        for (int at = count; at > 0; at -= static_cast<int>(state[at] & 0xFFFF))
            w.path[steps++] = static_cast<uint16_t>(at);
        int from = 0;
        while (steps > 0) {
            const int to = w.path[--steps];
            const int len = to - from;
            if (len == 1) {
                putLiteral(bw, in[start + static_cast<size_t>(from)]);
            } else {
                putMatch(bw, len, static_cast<int>((state[to] >> 16) & 0xFFFF));
            }
            from = to;
            if (bw.full()) return;
        }
    }
};

// One work area per thread, made on its first implosion and kept: no allocation per call.
Work& threadWork() {
    thread_local std::unique_ptr<Work> work;
    if (!work) work = std::make_unique<Work>();
    return *work;
}

// --- Bit reader ----------------------------------------------------------------------------
class BitReader {
public:
    BitReader(const uint8_t* in, const uint8_t* end) : at_(in), end_(end) {}

    // Makes at least n bits (n <= 57) available if the input holds them.
    bool need(int n) {
        while (fill_ < n) {
            if (at_ == end_) return false;
            acc_ |= static_cast<uint64_t>(*at_++) << fill_;
            fill_ += 8;
        }
        return true;
    }
    void refill() {
        while (fill_ <= 56 && at_ != end_) {
            acc_ |= static_cast<uint64_t>(*at_++) << fill_;
            fill_ += 8;
        }
    }
    uint32_t peek(int n) const { return static_cast<uint32_t>(acc_) & ((1u << n) - 1); }
    void drop(int n) {
        acc_ >>= n;
        fill_ -= n;
    }
    int fill() const { return fill_; }

private:
    const uint8_t* at_;
    const uint8_t* end_;
    uint64_t acc_ = 0;
    int fill_ = 0;
};

// Decodes one symbol through a table over maxBits; false when the input cannot hold it.
inline bool decodeSymbol(BitReader& br, const uint16_t* table, int maxBits, int& symbol, bool& bad) {
    // The table is indexed by maxBits bits; near the end of the input fewer may remain, and
    // the missing high bits are zero, so a code that fits in what remains is still found.
    const uint16_t e = table[br.peek(maxBits)];
    const int len = e >> 8;
    if (len == 0) {
        bad = true;
        return false;
    }
    if (len > br.fill()) return false;
    symbol = e & 0xFF;
    br.drop(len);
    return true;
}

}  // namespace

Result implodeBuffer(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen,
                     LiteralMode mode, int dictSize) {
    *outLen = 0;
    const int dictBits = dictBitsOf(dictSize);
    if (dictBits == 0 || (mode != LiteralMode::BINARY && mode != LiteralMode::ASCII))
        return Result::BAD_PARAMETER;
    // Positions are kept as 32-bit values.
    if ((inLen > 0 && !in) || inLen >= 0xFFFF0000u) return Result::BAD_PARAMETER;
    if (outCap < 2 || !out) return Result::OUTPUT_FULL;
    out[0] = static_cast<uint8_t>(mode);
    out[1] = static_cast<uint8_t>(dictBits);
    BitWriter bw(out + 2, outCap - 2);
    Work& w = threadWork();
    const bool ascii = mode == LiteralMode::ASCII;
    // All bits set marks an empty slot, so a position must stay below it.
    if (inLen < 0xFFFF) {
        Encoder<uint16_t>(in, inLen, dictSize, ascii, w, w.narrow).encode(bw);
    } else {
        Encoder<uint32_t>(in, inLen, dictSize, ascii, w, w.wide).encode(bw);
    }
    if (!bw.finish()) return Result::OUTPUT_FULL;
    *outLen = 2 + bw.written();
    return Result::OK;
}

Result explodeBuffer(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen) {
    *outLen = 0;
    if (!in || inLen < 2) return Result::TRUNCATED;
    const int mode = in[0];
    const int dictBits = in[1];
    if (mode > 1 || dictBits < 4 || dictBits > 6) return Result::BAD_HEADER;
    const bool ascii = mode == 1;
    const Tables& t = tables();
    BitReader br(in + 2, in + inLen);
    size_t produced = 0;
    Result result = Result::OK;
    for (;;) {
        br.refill();
        if (br.fill() < 1) {
            result = Result::TRUNCATED;
            break;
        }
        const uint32_t flag = br.peek(1);
        br.drop(1);
        if (flag == 0) {
            int b = 0;
            if (ascii) {
                bool bad = false;
                if (!decodeSymbol(br, t.litDecode, LIT_BITS, b, bad)) {
                    result = bad ? Result::BAD_DATA : Result::TRUNCATED;
                    break;
                }
            } else {
                if (br.fill() < 8) {
                    result = Result::TRUNCATED;
                    break;
                }
                b = static_cast<int>(br.peek(8));
                br.drop(8);
            }
            if (produced == outCap) {
                result = Result::OUTPUT_FULL;
                break;
            }
            out[produced++] = static_cast<uint8_t>(b);
            continue;
        }
        int s = 0;
        bool bad = false;
        if (!decodeSymbol(br, t.lenDecode, LEN_BITS, s, bad)) {
            result = bad ? Result::BAD_DATA : Result::TRUNCATED;
            break;
        }
        if (br.fill() < LENGTH_EXTRA[s]) {
            result = Result::TRUNCATED;
            break;
        }
        const int len = LENGTH_BASE[s] + static_cast<int>(br.peek(LENGTH_EXTRA[s]));
        br.drop(LENGTH_EXTRA[s]);
        if (len == END_LENGTH) break;
        int ds = 0;
        if (!decodeSymbol(br, t.distDecode, DIST_BITS, ds, bad)) {
            result = bad ? Result::BAD_DATA : Result::TRUNCATED;
            break;
        }
        const int lowBits = len == 2 ? 2 : dictBits;
        if (br.fill() < lowBits) {
            result = Result::TRUNCATED;
            break;
        }
        const size_t dist = (static_cast<size_t>(ds) << lowBits) + br.peek(lowBits) + 1;
        br.drop(lowBits);
        if (dist > produced) {
            result = Result::BAD_DATA;
            break;
        }
        if (static_cast<size_t>(len) > outCap - produced) {
            result = Result::OUTPUT_FULL;
            break;
        }
        uint8_t* dst = out + produced;
        const uint8_t* src = dst - dist;
        if (dist >= static_cast<size_t>(len)) {
            std::memcpy(dst, src, static_cast<size_t>(len));
        } else {
            for (int i = 0; i < len; ++i) dst[i] = src[i];
        }
        produced += static_cast<size_t>(len);
    }
    *outLen = produced;
    return result;
}

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t n) {
    static const struct CrcTable {
        uint32_t v[256];
        CrcTable() {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                v[i] = c;
            }
        }
    } table;
    for (size_t i = 0; i < n; ++i) crc = table.v[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

const char* resultText(Result r) {
    switch (r) {
        case Result::OK:
            return "ok";
        case Result::BAD_PARAMETER:
            return "bad parameter";
        case Result::OUTPUT_FULL:
            return "output area full";
        case Result::BAD_HEADER:
            return "bad stream header";
        case Result::BAD_DATA:
            return "damaged stream";
        case Result::TRUNCATED:
            return "stream ends early";
    }
    return "unknown";
}

}  // namespace implode
