#pragma once
// Record slots marked for the next sync, one bit each: a slot marked twice is looked at once,
// and the marks are read in slot order.
#include <bit>
#include <cstdint>
#include <vector>

namespace gf {

class SlotMarks {
  public:
    void mark(int32_t slot) {
        const size_t w = size_t(slot) >> 6;
        if (w >= words_.size()) words_.resize(w + 1);
        words_[w] |= uint64_t(1) << (slot & 63);
        any_ = true;
    }
    bool any() const { return any_; }
    void clear() {
        for (uint64_t& w : words_) w = 0;
        any_ = false;
    }
    // Unmarks and visits each marked slot in order. A slot marked while it runs is visited in
    // the same pass when it comes after the one being visited, and stays marked for the next
    // pass otherwise (the one being visited included).
    template <class Visit>
    void take(Visit&& visit) {
        any_ = false;
        for (size_t w = 0; w < words_.size(); ++w) {
            uint64_t bits = words_[w];
            if (!bits) continue;
            words_[w] = 0;
            while (bits) {
                const int b = std::countr_zero(bits);
                bits &= bits - 1;
                visit(int32_t(w * 64 + size_t(b)));
                // Marked since, and after this one: this pass.
                const uint64_t later = b == 63 ? 0 : words_[w] & (~uint64_t(0) << (b + 1));
                bits |= later;
                words_[w] &= ~later;
            }
        }
        for (const uint64_t w : words_) any_ = any_ || w != 0;
    }

  private:
    std::vector<uint64_t> words_;
    bool any_ = false;
};

}  // namespace gf
