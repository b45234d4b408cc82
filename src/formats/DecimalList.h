// A short list of decimals (a note's [time, type, length]) that keeps up to three values
// in place, so reading a chart does not allocate once per note.
#pragma once

#include "formats/Decimal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Marrowbeat {

class DecimalList final {
public:
    static constexpr std::size_t kInline = 3;

    DecimalList() = default;
    DecimalList(const DecimalList &other) { *this = other; }
    DecimalList(DecimalList &&) noexcept = default;
    DecimalList &operator=(DecimalList &&) noexcept = default;
    DecimalList &operator=(const DecimalList &other) {
        if (this != &other) {
            inline_ = other.inline_;
            size_ = other.size_;
            heap_ = other.heap_ ? std::make_unique<std::vector<Decimal>>(*other.heap_) : nullptr;
        }
        return *this;
    }
    // A note's usual three numbers, stored in place at once.
    DecimalList(const Decimal &a, const Decimal &b, const Decimal &c)
        : inline_{a, b, c}, size_(3) {}
    DecimalList(std::initializer_list<Decimal> values) {
        for (const Decimal &d : values) {
            push_back(d);
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(const Decimal &d) {
        if (size_ < kInline && !heap_) {
            inline_[size_++] = d;
            return;
        }
        if (!heap_) {
            heap_ =
                std::make_unique<std::vector<Decimal>>(inline_.begin(), inline_.begin() + size_);
        }
        heap_->push_back(d);
        ++size_;
    }
    // A new zero at the end, to be written in place (readers fill notes this way).
    Decimal &emplace_back() {
        if (size_ < kInline && !heap_) {
            inline_[size_] = Decimal();
            return inline_[size_++];
        }
        if (!heap_) {
            heap_ =
                std::make_unique<std::vector<Decimal>>(inline_.begin(), inline_.begin() + size_);
        }
        ++size_;
        return heap_->emplace_back();
    }
    void clear() {
        size_ = 0;
        heap_.reset();
    }

    Decimal *begin() { return heap_ ? heap_->data() : inline_.data(); }
    Decimal *end() { return begin() + size_; }
    const Decimal *begin() const { return heap_ ? heap_->data() : inline_.data(); }
    const Decimal *end() const { return begin() + size_; }

    Decimal &operator[](std::size_t i) { return begin()[i]; }
    const Decimal &operator[](std::size_t i) const { return begin()[i]; }
    Decimal &at(std::size_t i) {
        if (i >= size_) {
            throw std::out_of_range("index " + std::to_string(i) + " past a list of " +
                                    std::to_string(size_));
        }
        return begin()[i];
    }
    const Decimal &at(std::size_t i) const { return const_cast<DecimalList *>(this)->at(i); }

    friend bool operator==(const DecimalList &a, const DecimalList &b) {
        if (a.size_ != b.size_) {
            return false;
        }
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a[i] == b[i])) {
                return false;
            }
        }
        return true;
    }

private:
    std::array<Decimal, kInline> inline_{};
    uint32_t size_ = 0;
    // Every value, once there are more than three; a pointer keeps the list small.
    std::unique_ptr<std::vector<Decimal>> heap_;
};

} // namespace Marrowbeat
