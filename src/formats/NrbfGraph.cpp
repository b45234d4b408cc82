/*
 * Gives typed access to decoded stream values and follows links between the objects that hold
 * them. A value keeps its bits zero-extended in raw, and the As methods interpret them by its
 * type. Links resolve either by position in objects or by id through byId, and lookups that find
 * nothing give nullptr or empty text, except Root, which throws. Returned pointers and references
 * last until the graph's containers change.
 */
#include "formats/NrbfGraph.h"

#include <cstring>
#include <stdexcept>

namespace Marrowbeat {

int64_t NrbfValue::AsInt64() const {
    switch (type) {
    case NrbfPrimitive::SByte:
        // Narrowing first restores the sign: an SByte of -2 is held as raw 254, and the cast to
        // int8_t makes it -2 again.
        return static_cast<int8_t>(raw);
    case NrbfPrimitive::Int16:
        return static_cast<int16_t>(raw);
    case NrbfPrimitive::Int32:
        return static_cast<int32_t>(raw);
    case NrbfPrimitive::Single:
    case NrbfPrimitive::Double:
        // Drops the fraction toward zero, so 2.9 gives 2.
        return static_cast<int64_t>(AsDouble());
    default:
        return static_cast<int64_t>(raw);
    }
}

uint64_t NrbfValue::AsUInt64() const {
    return raw;
}

float NrbfValue::AsSingle() const {
    if (type == NrbfPrimitive::Single) {
        uint32_t bits = static_cast<uint32_t>(raw);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    return static_cast<float>(AsDouble());
}

double NrbfValue::AsDouble() const {
    switch (type) {
    case NrbfPrimitive::Single:
        // AsSingle decodes this type itself, so the two methods do not call each other in a loop.
        return AsSingle();
    case NrbfPrimitive::Double: {
        double d = 0;
        std::memcpy(&d, &raw, sizeof d);
        return d;
    }
    // Kept apart from the default because going through int64_t would turn values from 2^63 upward
    // negative.
    case NrbfPrimitive::UInt64:
        return static_cast<double>(raw);
    default:
        return static_cast<double>(AsInt64());
    }
}

const NrbfObject *NrbfGraph::Find(int32_t id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : &objects[it->second];
}

const NrbfObject &NrbfGraph::Root() const {
    const NrbfObject *root = Find(rootId);
    if (root == nullptr) {
        throw std::logic_error("NRBF graph without its root object");
    }
    return *root;
}

const NrbfObject *NrbfGraph::Target(const NrbfValue &value) const {
    switch (value.kind) {
    case NrbfValue::Kind::Object:
        return value.index < objects.size() ? &objects[value.index] : nullptr;
    case NrbfValue::Kind::Reference:
        return Find(value.refId);
    default:
        return nullptr;
    }
}

const NrbfValue *NrbfGraph::Member(const NrbfObject &object, const std::string &name) {
    if (object.kind != NrbfObject::Kind::Class || !object.classInfo) {
        return nullptr;
    }
    const auto &names = object.classInfo->memberNames;
    // Bounded by both lists, since an object may hold fewer values than its class has names.
    for (std::size_t i = 0; i < names.size() && i < object.values.size(); ++i) {
        if (names[i] == name) {
            return &object.values[i];
        }
    }
    return nullptr;
}

std::string NrbfGraph::LibraryOf(const NrbfObject &object) const {
    if (!object.classInfo || object.classInfo->isSystem) {
        return {};
    }
    auto it = libraries.find(object.classInfo->libraryId);
    return it == libraries.end() ? std::string() : it->second;
}

const std::string &NrbfGraph::TextOf(const NrbfValue &value) const {
    static const std::string kEmpty;
    // The type check matters because other primitives leave index at 0, which could otherwise pick
    // up an unrelated text.
    if (value.kind != NrbfValue::Kind::Primitive || value.index >= texts.size() ||
        (value.type != NrbfPrimitive::Char && value.type != NrbfPrimitive::Decimal)) {
        return kEmpty;
    }
    return texts[value.index];
}

} // namespace Marrowbeat
