// A table from sprite ids to entities, flat for lookups on the world thread's hottest paths (the
// occupants of every path search's window): open addressing with linear probing, at most half
// full, so that a lookup usually reads one slot. Any int is a key; an entry's entity is never
// null (a slot without entity is free). Each entry carries a count for its owner's use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class SpriteIdTable {
public:
    struct Entry {
        int id = 0;
        int count = 0;
        T* entity = nullptr;
    };

    int size() const { return used_; }

    // The entry of that id, or null. It stays valid until the next insert or erase.
    Entry* find(int id) {
        if (used_ == 0) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = home(id);; i = (i + 1) & mask) {
            Entry& slot = slots_[i];
            if (!slot.entity) return nullptr;
            if (slot.id == id) return &slot;
        }
    }
    const Entry* find(int id) const { return const_cast<SpriteIdTable*>(this)->find(id); }

    // For an id that has no entry and a non-null entity.
    void insert(int id, T* entity, int count) {
        if (2 * (used_ + 1) > static_cast<int>(slots_.size())) grow();
        const size_t mask = slots_.size() - 1;
        size_t i = home(id);
        while (slots_[i].entity) i = (i + 1) & mask;
        slots_[i] = {id, count, entity};
        ++used_;
    }

    // An entry that find gave.
    void erase(Entry* entry) {
        // The later entries of the probe run move back into the hole unless their home lies
        // cyclically after the hole, so that no run has a gap.
        const size_t mask = slots_.size() - 1;
        size_t hole = static_cast<size_t>(entry - slots_.data());
        for (size_t j = (hole + 1) & mask; slots_[j].entity; j = (j + 1) & mask) {
            const size_t h = home(slots_[j].id);
            const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
            if (stays) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = Entry{};
        --used_;
    }

    void clear() {
        slots_.clear();
        bits_ = used_ = 0;
    }

private:
    // Fibonacci hashing: the top bits of id times 2^32 / golden ratio.
    size_t home(int id) const { return (static_cast<uint32_t>(id) * 2654435769u) >> (32 - bits_); }

    void grow() {
        std::vector<Entry> old;
        old.swap(slots_);
        bits_ = bits_ == 0 ? 4 : bits_ + 1;
        slots_.assign(size_t{1} << bits_, Entry{});
        used_ = 0;
        for (const Entry& entry : old)
            if (entry.entity) insert(entry.id, entry.entity, entry.count);
    }

    std::vector<Entry> slots_;  // a power of two of them, or none
    int bits_ = 0;
    int used_ = 0;
};
