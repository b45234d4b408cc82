/*
 * Turns the JSON week table into entries, keeping weeks and songs in the order of the text.
 */
#include "formats/WeekList.h"

#include "formats/JsonDocument.h"

namespace Marrowbeat {

std::vector<WeekListEntry> WeekList::Parse(std::string_view text, const std::string &sourceName) {
    std::vector<WeekListEntry> weeks;
    const JsonDocument doc = JsonDocument::Parse(text, sourceName);
    for (const JsonValue &week : doc.root().RequireArray().Items()) {
        WeekListEntry entry;
        entry.name = week["name"].RequireString();
        // The fallback matches the default in WeekListEntry, so change both together. The two
        // Require calls around these optional keys are what make "name" and "songs" mandatory.
        entry.songsPath = week["songsPath"].AsString("songs/");
        entry.preview = week["preview"].AsString();
        for (const JsonValue &song : week["songs"].RequireArray().Items()) {
            entry.songs.push_back(song.RequireString());
        }
        weeks.push_back(std::move(entry));
    }
    return weeks;
}

} // namespace Marrowbeat
