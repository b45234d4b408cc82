// Reads any MS-NRBF stream into an NrbfGraph, bounded against hostile input: every length
// is checked against the bytes left, nesting is walked without recursion, object and slot
// counts are capped, ids must be unique, and every failure is a FormatError with the byte
// offset where the stream went wrong.
#pragma once

#include "formats/NrbfGraph.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Marrowbeat {

class NrbfReader final {
public:
    struct Limits {
        std::size_t maxObjects = 1u << 20; // object records of any kind
        std::size_t maxSlots = 1u << 22;   // member values plus array slots, in total
        std::size_t maxDepth = 10000;      // records nested inside one another
    };

    static NrbfGraph Read(std::span<const uint8_t> bytes, const std::string &sourceName,
                          const Limits &limits);
    static NrbfGraph Read(std::span<const uint8_t> bytes,
                          const std::string &sourceName = "<nrbf>") {
        return Read(bytes, sourceName, Limits{});
    }
};

} // namespace Marrowbeat
