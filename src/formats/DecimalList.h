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
#include <string>
#include <vector>

namespace Marrowbeat {

class DecimalList final {
public:
    static constexpr std::size_t kInline = 3;

    DecimalList() = default;
    DecimalList(const DecimalList &other) : inline_(other.inline_) {
        const std::vector<Decimal> *values = other.heap();
        tail_ = values ? reinterpret_cast<std::uintptr_t>(new std::vector<Decimal>(*values))
                       : other.tail_;
    }
    DecimalList(DecimalList &&other) noexcept : inline_(other.inline_), tail_(other.tail_) {
        other.tail_ = 0;
    }
    DecimalList &operator=(DecimalList &&other) noexcept {
        if (this != &other) {
            Release();
            inline_ = other.inline_;
            tail_ = other.tail_;
            other.tail_ = 0;
        }
        return *this;
    }
    DecimalList &operator=(const DecimalList &other) {
        if (this != &other) {
            *this = DecimalList(other);
        }
        return *this;
    }
    ~DecimalList() { Release(); }
    // A note's usual three numbers, stored in place at once.
    DecimalList(const Decimal &a, const Decimal &b, const Decimal &c)
        : inline_{a, b, c}, tail_(3) {}
    DecimalList(std::initializer_list<Decimal> values) {
        for (const Decimal &d : values) {
            push_back(d);
        }
    }

    std::size_t size() const {
        const std::vector<Decimal> *values = heap();
        return values ? values->size() : static_cast<std::size_t>(tail_);
    }
    bool empty() const { return size() == 0; }

    void push_back(const Decimal &d) { emplace_back() = d; }
    // A new zero at the end, to be written in place (readers fill notes this way).
    Decimal &emplace_back() {
        if (std::vector<Decimal> *values = heap()) {
            return values->emplace_back();
        }
        if (tail_ < kInline) {
            inline_[tail_] = Decimal();
            return inline_[tail_++];
        }
        // Built whole before it is owned here (GCC 12 otherwise sees a null vector).
        auto grown = std::make_unique<std::vector<Decimal>>();
        grown->reserve(2 * kInline);
        for (const Decimal &d : inline_) {
            grown->push_back(d);
        }
        Decimal &added = grown->emplace_back();
        tail_ = reinterpret_cast<std::uintptr_t>(grown.release());
        return added;
    }
    void clear() {
        Release();
        tail_ = 0;
    }

    Decimal *begin() {
        std::vector<Decimal> *values = heap();
        return values ? values->data() : inline_.data();
    }
    Decimal *end() { return begin() + size(); }
    const Decimal *begin() const { return const_cast<DecimalList *>(this)->begin(); }
    const Decimal *end() const { return begin() + size(); }

    Decimal &operator[](std::size_t i) { return begin()[i]; }
    const Decimal &operator[](std::size_t i) const { return begin()[i]; }
    Decimal &at(std::size_t i) {
        if (i >= size()) {
            throw std::out_of_range("index " + std::to_string(i) + " past a list of " +
                                    std::to_string(size()));
        }
        return begin()[i];
    }
    const Decimal &at(std::size_t i) const { return const_cast<DecimalList *>(this)->at(i); }

    friend bool operator==(const DecimalList &a, const DecimalList &b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<Decimal> *heap() const {
        return tail_ > kInline ? reinterpret_cast<std::vector<Decimal> *>(tail_) : nullptr;
    }
    void Release() { delete heap(); }

    std::array<Decimal, kInline> inline_{};
    // The count of values held in place (0 to 3) or, once there are more, the address of the
    // list on the heap that holds them all (never so small a number): a note's list is 56
    // bytes, and a chart holds hundreds of thousands of them.
    std::uintptr_t tail_ = 0;
};

} // namespace Marrowbeat
