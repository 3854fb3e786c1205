#include "platform/physics/pair_counts.hpp"

namespace gf {

int PairCounts::add(uint64_t key) {
    size_t i = place(key);
    if (slots_[i].key == key) return slots_[i].count++;
    if (2 * (size_ + 1) > slots_.size()) {
        grow();
        i = place(key);
    }
    slots_[i] = {key, 1};
    ++size_;
    return 0;
}

int PairCounts::remove(uint64_t key) {
    size_t i = place(key);
    if (slots_[i].key != key) return -1;
    if (--slots_[i].count > 0) return slots_[i].count;
    // Emptied: the keys after it in its run move up where their probe would meet them first.
    const size_t mask = slots_.size() - 1;
    for (size_t j = (i + 1) & mask; slots_[j].key != 0; j = (j + 1) & mask) {
        const size_t home = mix(slots_[j].key) & mask;
        // It stays when its home lies cyclically in (i, j].
        const bool stays = i < j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = {};
    --size_;
    return 0;
}

void PairCounts::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.key != 0) slots_[place(s.key)] = s;
}

}  // namespace gf
