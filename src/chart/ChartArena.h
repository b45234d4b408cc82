// Memory for the bulk of one chart (its note triples and notes): a few large blocks handed
// out in order and given back all at once, instead of a small allocation per section. Large
// blocks ask the system for big pages where it has them, which spares a 1M-note chart tens
// of thousands of page faults. One thread at a time: a chart is read and edited on one.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace Marrowbeat {

class ChartArena final {
public:
    // `expectedBytes` sizes the first block (more blocks follow when it runs out).
    explicit ChartArena(std::size_t expectedBytes);
    ~ChartArena();
    ChartArena(const ChartArena &) = delete;
    ChartArena &operator=(const ChartArena &) = delete;

    // Memory for `bytes` at `align` (a power of two up to 64), valid while the arena lives.
    void *Allocate(std::size_t bytes, std::size_t align) {
        std::size_t at = (used_ + align - 1) & ~(align - 1);
        if (at + bytes > size_) {
            return AllocateInNewBlock(bytes, align);
        }
        used_ = at + bytes;
        return current_ + at;
    }

private:
    struct Block {
        char *data;
        std::size_t size;
        bool mapped;
    };
    void *AllocateInNewBlock(std::size_t bytes, std::size_t align);
    void AddBlock(std::size_t bytes);

    std::vector<Block> blocks_;
    char *current_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    std::size_t nextSize_ = 0;
};

// A standard allocator over a shared arena; without one (default-made, or a copy of a
// container) it is the ordinary heap. Containers that hold one keep their arena alive.
// Giving memory back to an arena does nothing: it goes back when the arena does.
template <class T> class ChartAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    ChartAllocator() noexcept = default;
    explicit ChartAllocator(std::shared_ptr<ChartArena> arena) noexcept
        : arena_(std::move(arena)) {}
    template <class U>
    ChartAllocator(const ChartAllocator<U> &other) noexcept // NOLINT: rebinding is implicit
        : arena_(other.arena()) {}

    T *allocate(std::size_t n) {
        if (arena_) {
            return static_cast<T *>(arena_->Allocate(n * sizeof(T), alignof(T)));
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n) noexcept {
        if (!arena_) {
            std::allocator<T>().deallocate(p, n);
        }
    }
    // A copy of a container does not tie itself to the chart it was copied from.
    ChartAllocator select_on_container_copy_construction() const { return ChartAllocator(); }

    const std::shared_ptr<ChartArena> &arena() const noexcept { return arena_; }

    template <class U> friend class ChartAllocator;
    friend bool operator==(const ChartAllocator &a, const ChartAllocator &b) noexcept {
        return a.arena_ == b.arena_;
    }

private:
    std::shared_ptr<ChartArena> arena_;
};

} // namespace Marrowbeat
