/*
 * Converts sprite-sheet atlases between XML text and records with pugixml. Load reads a file and
 * hands its text to Parse, with the path as the name for error messages. Parse and ToXml both walk
 * the kFields table, so the integer attributes that are read and those that are written come from
 * one list. A bad integer stops the whole parse with a FormatError, and no partial atlas is
 * returned.
 */
#include "formats/TextureAtlasXml.h"

#include "formats/FormatError.h"
#include "formats/TextFile.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

namespace Marrowbeat {

namespace {

// XML integers may carry surrounding white space and a sign, nothing else.
bool ParseInt32(const char *text, int32_t &out) {
    std::string_view s(text);
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    // std::from_chars takes a minus sign but not a plus, so the plus is dropped by hand. The check
    // after it is needed because "+-5" would otherwise be read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') {
            return false;
        }
    }
    if (s.empty()) {
        return false;
    }
    // from_chars stops at the first character it can't use, so the end must be compared as well:
    // "12px" parses 12 but is refused. A value out of range, such as 2147483648, comes back as an
    // error in ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The integer attributes of a SubTexture, in the order they are written; the first four
// are always written, the packer's trim data only when set.
struct Field {
    const char *name;
    // A pointer to member lets one loop reach the matching field of whichever entry is being read
    // or written.
    int32_t SubTextureXml::*member;
};
constexpr Field kFields[] = {
    {"x", &SubTextureXml::x},
    {"y", &SubTextureXml::y},
    {"width", &SubTextureXml::width},
    {"height", &SubTextureXml::height},
    {"frameX", &SubTextureXml::frameX},
    {"frameY", &SubTextureXml::frameY},
    {"frameWidth", &SubTextureXml::frameWidth},
    {"frameHeight", &SubTextureXml::frameHeight},
};
// Counts from the front of kFields, so x, y, width and height must stay its first four rows.
// Moving a trim row among them would change what ToXml leaves out.
constexpr std::size_t kAlwaysWritten = 4;

} // namespace

TextureAtlasXml TextureAtlasXml::Parse(std::string_view xml, const std::string &sourceName) {
    pugi::xml_document doc;
    // load_buffer takes a length and works on its own copy, so xml needs no terminating zero and
    // is left unchanged for the error messages below.
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        throw FormatError::InText(sourceName, xml, static_cast<std::size_t>(parsed.offset),
                                  std::string("malformed XML: ") + parsed.description());
    }
    // The first element of the document, past any declaration or comment; a null node when there
    // is none, which the checks below report at offset 0.
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "TextureAtlas") != 0) {
        std::size_t at = root ? static_cast<std::size_t>(root.offset_debug()) : 0;
        throw FormatError::InText(sourceName, xml, at,
                                  "expected the root element <TextureAtlas>, found <" +
                                      std::string(root ? root.name() : "") + ">");
    }

    TextureAtlasXml atlas;
    // pugixml returns an empty string for a missing attribute, so no test is needed here or for
    // the name below.
    atlas.imagePath = root.attribute("imagePath").value();

    for (pugi::xml_node node : root.children("SubTexture")) {
        SubTextureXml entry;
        entry.name = node.attribute("name").value();
        for (const Field &field : kFields) {
            pugi::xml_attribute attr = node.attribute(field.name);
            // Skipping a missing attribute leaves the 0 that the record starts with. One that is
            // present but empty goes on to ParseInt32 and is refused.
            if (!attr) {
                continue;
            }
            if (!ParseInt32(attr.value(), entry.*(field.member))) {
                throw FormatError::InText(
                    // offset_debug points at the name; the element starts one byte before.
                    sourceName, xml, static_cast<std::size_t>(node.offset_debug() - 1),
                    "SubTexture \"" + entry.name + "\": attribute " + field.name + "=\"" +
                        attr.value() + "\" is not a 32-bit integer");
            }
        }
        atlas.frame.push_back(std::move(entry));
    }
    return atlas;
}

TextureAtlasXml TextureAtlasXml::Load(const std::string &path) {
    std::string text = TextFile::Read(path);
    return Parse(text, path);
}

std::string TextureAtlasXml::ToXml() const {
    pugi::xml_document doc;
    // The declaration has to be appended before the root, since nodes are saved in document order.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("TextureAtlas");
    root.append_attribute("imagePath") = imagePath.c_str();
    for (const SubTextureXml &entry : frame) {
        pugi::xml_node node = root.append_child("SubTexture");
        node.append_attribute("name") = entry.name.c_str();
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            const int32_t value = entry.*(kFields[i].member);
            // The index keeps the position and size even at 0. An entry with x 0, frameX -3 and
            // frameY 0 is written with x="0" and frameX="-3" but without frameY.
            if (i < kAlwaysWritten || value != 0) {
                node.append_attribute(kFields[i].name) = value;
            }
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace Marrowbeat
