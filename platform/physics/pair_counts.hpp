#pragma once
// How many fixture pairs of each collider pair touch, by the pair's key (never 0). Box2D reports
// every contact that begins and ends, hundreds a step in a full field: an open table with
// linear probing takes each in a few compares, with no allocation once it has grown.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gf {

class PairCounts {
  public:
    // One more touching pair; answers the count before.
    int add(uint64_t key);
    // One fewer; answers the count left (0: the pair is gone), or -1 when it was not there.
    int remove(uint64_t key);
    bool contains(uint64_t key) const { return slots_[place(key)].key == key; }
    size_t size() const { return size_; }

  private:
    struct Slot {
        uint64_t key = 0;  // 0: empty
        int count = 0;
    };
    static size_t mix(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return size_t(k);
    }
    // The key's slot, or the empty one where it would go.
    size_t place(uint64_t key) const {
        const size_t mask = slots_.size() - 1;
        size_t i = mix(key) & mask;
        while (slots_[i].key != key && slots_[i].key != 0) i = (i + 1) & mask;
        return i;
    }
    void grow();

    std::vector<Slot> slots_ = std::vector<Slot>(64);  // a power of two, at most half full
    size_t size_ = 0;
};

}  // namespace gf
