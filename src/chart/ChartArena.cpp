#include "chart/ChartArena.h"

#include <algorithm>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define MB_CHART_ARENA_MMAP 1
#endif

namespace Marrowbeat {

namespace {

constexpr std::size_t kBigPage = std::size_t{2} << 20;
// Below this a block is ordinary heap memory: a big page would cost more than it saves.
constexpr std::size_t kMapAtLeast = std::size_t{4} << 20;
constexpr std::size_t kSmallest = std::size_t{64} << 10;

} // namespace

ChartArena::ChartArena(std::size_t expectedBytes)
    : nextSize_(expectedBytes > 0 ? expectedBytes : kSmallest) {}

ChartArena::~ChartArena() {
    for (const Block &block : blocks_) {
#ifdef MB_CHART_ARENA_MMAP
        if (block.mapped) {
            ::munmap(block.data, block.size);
            continue;
        }
#endif
        ::operator delete (block.data, std::align_val_t{64});
    }
}

void ChartArena::AddBlock(std::size_t bytes) {
    blocks_.reserve(blocks_.size() + 1); // so that keeping the block cannot fail
    Block block{nullptr, bytes, false};
#ifdef MB_CHART_ARENA_MMAP
    if (bytes >= kMapAtLeast) {
        block.size = (bytes + kBigPage - 1) & ~(kBigPage - 1);
        void *p =
            ::mmap(nullptr, block.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            ::madvise(p, block.size, MADV_HUGEPAGE); // only advice: fine where refused
#endif
            block.data = static_cast<char *>(p);
            block.mapped = true;
        } else {
            block.size = bytes;
        }
    }
#endif
    if (block.data == nullptr) {
        block.data = static_cast<char *>(::operator new (block.size, std::align_val_t{64}));
    }
    blocks_.push_back(block);
    current_ = block.data;
    size_ = block.size;
    used_ = 0;
}

void *ChartArena::AllocateInNewBlock(std::size_t bytes, std::size_t align) {
    // Each block is at least as large as the one before, so a chart that outgrows the
    // first guess needs few of them.
    AddBlock(std::max(bytes + align, nextSize_));
    nextSize_ = std::max({nextSize_ * 2, size_, kSmallest});
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    used_ = at + bytes;
    return current_ + at;
}

} // namespace Marrowbeat
