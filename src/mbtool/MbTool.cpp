/*
 * Runs a command-line tool that checks, converts and prints the game's charts, statistics,
 * characters, replays and mod folders. Run takes off an optional library name, checks the argument
 * count and hands over to one method per command, which reads its input whole, parses it and
 * writes a result or a file. Failures in parsing or reading travel as exceptions to the single
 * catch in Run, which prints them and returns the bad-input status. Commands that print JSON build
 * the complete text first, so a failure midway leaves no partial object on the output. The library
 * name is the one setting that outlives a step, and it has to be set before the command runs.
 */
#include "mbtool/MbTool.h"

#include "mbtool/ModCheck.h"

#include "chart/ChartRules.h"
#include "chart/HoldPieces.h"
#include "chart/ZibSong.h"
#include "formats/BoundedRead.h"
#include "formats/ExportableZibCharacter.h"
#include "formats/FormatError.h"
#include "formats/JsonWriter.h"
#include "formats/NrbfLibraryName.h"
#include "formats/NrbfReader.h"
#include "formats/PlayerStat.h"
#include "formats/TextFile.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayJudge.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace Marrowbeat {

namespace {

// What errors call a FILE argument: "-" is standard input.
std::string SourceName(const std::string &file) {
    return file == "-" ? "<stdin>" : file;
}

// The whole of any readable path (a file, a pipe, a device) or, for "-", of `in`, held to
// the limit of what it holds: refused past it, without reading the rest.
std::string ReadInput(const std::string &file, std::istream &in,
                      std::size_t maxBytes = BoundedRead::kTextLimit) {
    // Both readers report failure as an empty optional plus a message. It is thrown here so that
    // the commands need no error path of their own; Run prints it and returns kBadInput.
    std::string error;
    std::optional<std::string> text =
        file == "-" ? BoundedRead::Stream(in, SourceName(file), &error, maxBytes)
                    : BoundedRead::Text(file, &error, maxBytes);
    if (!text) {
        throw std::runtime_error(error);
    }
    return std::move(*text);
}

// Binary records (statistics, characters) are kilobytes; the limit keeps them so.
std::vector<uint8_t> ReadBytes(const std::string &file, std::istream &in) {
    // The string serves only as a byte container here: it is copied by range, so zero bytes in the
    // record survive.
    std::string text = ReadInput(file, in, BoundedRead::kRecordLimit);
    return std::vector<uint8_t>(text.begin(), text.end());
}

const char *RecordName(NrbfRecordType t) {
    switch (t) {
    case NrbfRecordType::ClassWithId:
        return "ClassWithId";
    case NrbfRecordType::SystemClassWithMembers:
        return "SystemClassWithMembers";
    case NrbfRecordType::ClassWithMembers:
        return "ClassWithMembers";
    case NrbfRecordType::SystemClassWithMembersAndTypes:
        return "SystemClassWithMembersAndTypes";
    case NrbfRecordType::ClassWithMembersAndTypes:
        return "ClassWithMembersAndTypes";
    case NrbfRecordType::BinaryObjectString:
        return "BinaryObjectString";
    case NrbfRecordType::BinaryArray:
        return "BinaryArray";
    case NrbfRecordType::ArraySinglePrimitive:
        return "ArraySinglePrimitive";
    case NrbfRecordType::ArraySingleObject:
        return "ArraySingleObject";
    case NrbfRecordType::ArraySingleString:
        return "ArraySingleString";
    // Record types without a name above still get a label, so the dump goes on.
    default:
        return "Record";
    }
}

// Writes one member or array item. Only strings and primitives appear in place; other objects are
// written as a small "$obj" or "$ref" link. Nothing is followed further, so a graph that loops
// back on itself still ends.
void WriteValue(JsonWriter &w, const NrbfGraph &g, const NrbfValue &v) {
    switch (v.kind) {
    case NrbfValue::Kind::Null:
        w.Null();
        return;
    case NrbfValue::Kind::Reference:
        w.StartObject().Key("$ref").Int(v.refId).EndObject();
        return;
    case NrbfValue::Kind::Object: {
        const NrbfObject *o = g.Target(v);
        // A target that can't be found is null and takes the link branch, which needs only the
        // index.
        if (o != nullptr && o->kind == NrbfObject::Kind::String) {
            w.String(o->text); // a leaf: shown in place
        } else {
            w.StartObject().Key("$obj").Int(static_cast<int32_t>(v.index)).EndObject();
        }
        return;
    }
    case NrbfValue::Kind::Primitive:
        // Primitives leave this switch and are written by their own type in the next one.
        break;
    }
    switch (v.type) {
    case NrbfPrimitive::Boolean:
        w.Bool(v.AsBool());
        break;
    case NrbfPrimitive::Char:
        w.String(g.TextOf(v));
        break;
    // Written from its text as a bare JSON number, because a decimal can hold more digits than a
    // double keeps.
    case NrbfPrimitive::Decimal:
        w.RawNumber(g.TextOf(v));
        break;
    case NrbfPrimitive::Single:
        w.Float(v.AsSingle());
        break;
    case NrbfPrimitive::Double:
        w.Double(v.AsDouble());
        break;
    // Goes out as text because its upper half does not fit a signed 64-bit integer:
    // 18446744073709551615 would turn into -1.
    case NrbfPrimitive::UInt64:
        w.RawNumber(std::to_string(v.AsUInt64()));
        break;
    // The remaining types go through the signed 64-bit reading, so a new type that does not fit
    // there needs a case of its own.
    default:
        w.Int64(v.AsInt64());
        break;
    }
}

std::string TypeText(const NrbfMemberType &t) {
    // Indexed by the numeric value of binaryType, so the order must stay that of the enum. The
    // primitive's number and the class name follow after colons when present, as in "Primitive:8".
    static const char *kBinary[] = {"Primitive", "String",      "Object",      "SystemClass",
                                    "Class",     "ObjectArray", "StringArray", "PrimitiveArray"};
    std::string s = kBinary[static_cast<int>(t.binaryType)];
    if (t.primitive != NrbfPrimitive::None) {
        s += ':';
        s += std::to_string(static_cast<int>(t.primitive));
    }
    if (!t.className.empty()) {
        s += ":" + t.className;
    }
    return s;
}

// Parses a whole 32-bit integer argument, nothing more, nothing less.
bool ParseInt32(const std::string &text, int32_t &out) {
    // from_chars takes neither leading blanks nor a plus sign, and reports 2147483648 as out of
    // range. Comparing the end pointer refuses trailing text: "12x" parses as 12 but stops before
    // the x. An empty argument fails too.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// The caller picks the stream: standard output when help was asked for, the error stream after a
// mistake. The order of the seven counters listed here must stay the one StatsWrite uses.
void MbTool::Usage(std::ostream &out) {
    out << "usage: mbtool [--library NAME] COMMAND ARGS\n"
           "       mbtool --help | --version\n"
           "\n"
           "  chart-check FILE            read a chart; print sections, notes and hold pieces\n"
           "                              per side, and tempo changes, as one JSON object\n"
           "  chart-roundtrip IN OUT      read a chart and save it again\n"
           "  nrbf-dump FILE              print an MS-NRBF file's object graph as JSON\n"
           "  stats-read FILE             print a statistics file's seven counters as JSON\n"
           "  stats-write FILE N1 .. N7   write a statistics file with these seven counters\n"
           "                              (highestSickCombo currentSickCombo hitNotes\n"
           "                              totalNoteHits totalSickHits currentScore missedHits)\n"
           "  character-read FILE         print a character.dat as JSON\n"
           "  character-write JSON OUT    write the JSON character-read prints as the\n"
           "                              character.dat OUT (read back, the same JSON)\n"
           "  replay-check FILE CHART     re-judge the replay FILE against the chart file\n"
           "                              CHART as the game would; print its counters as\n"
           "                              JSON; exit 1 when the chart is not the replay's\n"
           "  mod-check DIR               what the game would load from the mod folder DIR\n"
           "                              (characters, weeks, songs with their charts,\n"
           "                              stages) and every problem, as JSON; exit 1 when\n"
           "                              the game would skip the mod\n"
           "\n"
           "  --library NAME              library name written into statistics files\n"
           "                              (default \"Marrowbeat\")\n"
           "\n"
           "FILE (and IN) may be any readable path, a pipe included, or - for standard input.\n"
           "Errors name the file and the position: line:column in JSON, the byte in binary\n"
           "files.\n"
           "\n"
           "exit status: 0 done, 1 bad input or write failure, 2 wrong usage\n";
}

// Binds standard input. The overload below takes the stream as a parameter, so "-" can be fed from
// any stream.
int MbTool::Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
    return Run(args, std::cin, out, err);
}

int MbTool::Run(const std::vector<std::string> &argsIn, std::istream &in, std::ostream &out,
                std::ostream &err) {
    // Used only to notice a command standing where the library name should be. The dispatch
    // further down compares the names itself, so a new command has to be added in both places.
    static const char *const kCommands[] = {"chart-check",     "chart-roundtrip", "nrbf-dump",
                                            "stats-read",      "stats-write",     "character-read",
                                            "character-write", "mod-check",       "replay-check"};
    auto isCommand = [](const std::string &word) {
        for (const char *c : kCommands) {
            if (word == c) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> args = argsIn;
    // Recognised only as the first argument. In "--library Foo stats-read x" the two leading words
    // are erased, which leaves the command at args[0] for everything below.
    if (!args.empty() && args[0] == "--library") {
        // A missing name would take the command (or nothing) as the library's name.
        if (args.size() < 2 || args[1].empty() || isCommand(args[1]) ||
            args[1].rfind("--", 0) == 0) {
            err << "mbtool: --library needs a NAME before the command\n\n";
            Usage(err);
            return kUsage;
        }
        NrbfLibraryName::Set(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    // Help that was asked for goes to the output with kOk; an empty command line gets the same
    // text on the error stream with kUsage. A library name with no command after it also ends up
    // here as empty.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(args.empty() ? err : out);
        return args.empty() ? kUsage : kOk;
    }
    // A reference into args, so the vector must not change from here on; the erase above is
    // already done.
    const std::string &command = args[0];
    auto wants = [&](std::size_t n) {
        // n leaves out the command word itself. The check prints its own message, so a caller only
        // has to return kUsage when it fails.
        if (args.size() != n + 1) {
            err << "mbtool " << command << ": expected " << n << " argument" << (n == 1 ? "" : "s")
                << ", got " << args.size() - 1 << "\n\n";
            Usage(err);
            return false;
        }
        return true;
    };
    try {
        if (command == "chart-check") {
            return wants(1) ? ChartCheck(args[1], in, out) : kUsage;
        }
        if (command == "chart-roundtrip") {
            return wants(2) ? ChartRoundtrip(args[1], in, args[2]) : kUsage;
        }
        if (command == "nrbf-dump") {
            return wants(1) ? NrbfDump(args[1], in, out) : kUsage;
        }
        if (command == "stats-read") {
            return wants(1) ? StatsRead(args[1], in, out) : kUsage;
        }
        if (command == "stats-write") {
            // Eight are the file and its seven numbers, which is what lets StatsWrite index the
            // numbers without checking how many there are.
            if (!wants(8)) {
                return kUsage;
            }
            return StatsWrite(args[1], std::vector<std::string>(args.begin() + 2, args.end()), out);
        }
        if (command == "character-read") {
            return wants(1) ? CharacterRead(args[1], in, out) : kUsage;
        }
        if (command == "character-write") {
            return wants(2) ? CharacterWrite(args[1], args[2], in, out) : kUsage;
        }
        if (command == "replay-check") {
            return wants(2) ? ReplayCheck(args[1], args[2], in, out, err) : kUsage;
        }
        if (command == "mod-check") {
            if (!wants(1)) {
                return kUsage;
            }
            // With an error code the test doesn't throw: a path that is missing or can't be
            // examined is simply reported as not a folder.
            std::error_code ec;
            if (!std::filesystem::is_directory(args[1], ec)) {
                err << "mbtool mod-check: \"" << args[1] << "\" is not a folder\n";
                return kBadInput;
            }
            return ModCheck::Run(args[1], out);
        }
    } catch (const std::exception &e) {
        // Chart, format and argument errors alike: each names its file and position.
        err << "error: " << e.what() << "\n";
        return kBadInput;
    }
    // Reached only when no command matched, since each branch above returns.
    err << "mbtool: unknown command \"" << command << "\"\n\n";
    Usage(err);
    return kUsage;
}

int MbTool::ReplayCheck(const std::string &file, const std::string &chartFile, std::istream &in,
                        std::ostream &out, std::ostream &err) {
    // Standard input can be read only once; the second read would find it already used up.
    if (file == "-" && chartFile == "-") {
        err << "mbtool replay-check: only one of FILE and CHART can be standard input\n";
        return kUsage;
    }
    const std::string text = ReadInput(file, in);
    ReplayData replay;
    std::string why;
    // The replay is parsed before the chart is opened, so a broken replay is reported without
    // waiting for the chart.
    if (!ReplayFile::Parse(text, replay, why)) {
        err << "error: " << SourceName(file) << ": " << why << "\n";
        return kBadInput;
    }
    const std::string chartText = ReadInput(chartFile, in);
    // The hash comes from the chart's text as it was read, and is compared before parsing. A wrong
    // chart is therefore reported as a mismatch, not as a parse error or as misleading counters.
    const std::string hash = ReplayFile::ChartHash(chartText);
    if (hash != replay.chartHash) {
        err << "error: " << SourceName(file) << " was recorded on another chart ("
            << replay.chartHash << "; " << SourceName(chartFile) << " is " << hash << ")\n";
        return kBadInput;
    }
    const ZibSong chart(chartText, ZibSong::DataReadType::AsRawJson, SourceName(chartFile));
    ReplayCounters counters;
    // Judging can still refuse a replay whose chart matches; the reason comes back in why and no
    // counters are printed.
    if (!ReplayJudge::Judge(chart, replay, counters, why)) {
        err << "error: " << SourceName(file) << ": " << why << "\n";
        return kBadInput;
    }
    out << ReplayJudge::Json(counters) << "\n";
    return kOk;
}

// Counts notes and hold pieces per side in one pass over the sections, collecting the tempo
// changes on the way.
int MbTool::ChartCheck(const std::string &file, std::istream &in, std::ostream &out) {
    const std::string source = SourceName(file);
    const std::string text = ReadInput(file, in);
    ZibSong song(text, ZibSong::DataReadType::AsRawJson, source);
    // What the game refuses (no usable tempo, a note in no lane), the check refuses.
    ChartRules::Check(song, text, source);
    // Hold pieces are cut at the chart's own tempo, one per step, with the game's cap.
    const float step = HoldPieces::StepMs(static_cast<float>(song.Bpm()));
    struct Side {
        int64_t notes = 0;
        int64_t holdPieces = 0;
    };
    // Index 0 is player1 and 1 is player2, the order of the names array below.
    Side sides[2];
    // The tempo changes need their own writer because they are gathered during the note loop,
    // before the main object is begun. The finished array is inserted there as raw JSON.
    JsonWriter changes;
    changes.StartArray();
    for (std::size_t s = 0; s < song.Sections.size(); ++s) {
        const auto &section = song.Sections[s];
        // A section that does not state the flag counts as having no change.
        if (section.ChangeBpm().value_or(false)) {
            changes.StartObject().Key("section").Int64(static_cast<int64_t>(s));
            changes.Key("bpm").Int64(*section.NewBpm()).EndObject();
        }
        for (std::size_t i = 0; i < section.Notes.size(); ++i) {
            const auto &note = *section.Notes[i];
            const auto type = static_cast<int32_t>(note.Type);
            bool player1 = section.MustHitSection();
            // Types 0 to 3 belong to the section's own side and higher ones to the other. Type 5
            // in a must-hit section counts for player2, and in any other section for player1.
            if (type > 3) {
                player1 = !player1;
            }
            Side &side = sides[player1 ? 0 : 1];
            ++side.notes;
            side.holdPieces += HoldPieces::Count(note.Length.ToFloat(), step);
        }
    }
    changes.EndArray();

    JsonWriter w;
    w.StartObject();
    w.Key("sections").Int64(static_cast<int64_t>(song.Sections.size()));
    w.Key("bpm").Int64(song.Bpm());
    w.Key("speed").Int64(song.Speed());
    const char *names[] = {"player1", "player2"};
    for (int k = 0; k < 2; ++k) {
        w.Key(names[k]).StartObject();
        w.Key("notes").Int64(sides[k].notes);
        w.Key("holdPieces").Int64(sides[k].holdPieces);
        w.EndObject();
    }
    w.Key("bpmChanges").RawValue(changes.str());
    w.EndObject();
    out << w.str() << "\n";
    return kOk;
}

// Parses and saves without calling ChartRules::Check, unlike ChartCheck. The input is completely
// in memory before the save begins.
int MbTool::ChartRoundtrip(const std::string &inFile, std::istream &in,
                           const std::string &outFile) {
    const std::string text = ReadInput(inFile, in);
    ZibSong song(text, ZibSong::DataReadType::AsRawJson, SourceName(inFile));
    // The save's progress lines are for the game's log; the tool prints nothing but errors.
    std::ostream nowhere(nullptr);
    // A stream without a buffer is in a failed state from the start, so whatever is written to it
    // is dropped.
    song.SaveSong(outFile, nowhere);
    return kOk;
}

// Prints the objects as one flat list rather than a nested tree; WriteValue supplies the links
// between them.
int MbTool::NrbfDump(const std::string &file, std::istream &in, std::ostream &out) {
    NrbfGraph g = NrbfReader::Read(ReadBytes(file, in), SourceName(file));
    JsonWriter w;
    w.StartObject();
    w.Key("root").Int(g.rootId);
    w.Key("libraries").StartObject();
    for (const auto &[id, name] : g.libraries) {
        // JSON keys must be strings, so the numeric library id is converted.
        w.Key(std::to_string(id)).String(name);
    }
    w.EndObject();
    w.Key("objects").StartArray();
    for (std::size_t i = 0; i < g.objects.size(); ++i) {
        const NrbfObject &o = g.objects[i];
        w.StartObject();
        // The index is the position in this list, while id is the number the object carries in the
        // graph and offset its place in the input.
        w.Key("index").Int64(static_cast<int64_t>(i));
        w.Key("id").Int(o.id);
        w.Key("offset").Int64(static_cast<int64_t>(o.offset));
        w.Key("record").String(RecordName(o.record));
        switch (o.kind) {
        case NrbfObject::Kind::String:
            w.Key("value").String(o.text);
            break;
        case NrbfObject::Kind::Class: {
            w.Key("class").String(o.classInfo->name);
            // Only classes that are not system classes get a library entry.
            if (!o.classInfo->isSystem) {
                w.Key("library").String(g.LibraryOf(o));
            }
            w.Key("members").StartObject();
            // Names and values are walked in parallel, so each value must have its member name at
            // the same position.
            for (std::size_t m = 0; m < o.values.size(); ++m) {
                w.Key(o.classInfo->memberNames[m]);
                WriteValue(w, g, o.values[m]);
            }
            w.EndObject();
            break;
        }
        case NrbfObject::Kind::Array: {
            // An array may have several lengths, but its items are written as one flat list in
            // stored order.
            w.Key("lengths").StartArray();
            for (int32_t l : o.lengths) {
                w.Int(l);
            }
            w.EndArray();
            w.Key("elementType").String(TypeText(o.elementType));
            w.Key("items").StartArray();
            for (const NrbfValue &v : o.values) {
                WriteValue(w, g, v);
            }
            w.EndArray();
            break;
        }
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    out << w.str() << "\n";
    return kOk;
}

int MbTool::StatsRead(const std::string &file, std::istream &in, std::ostream &out) {
    PlayerStat s = PlayerStat::FromNrbf(ReadBytes(file, in), SourceName(file));
    // The order must match PlayerStat::MemberNames(), because the loop below pairs names and
    // values by position alone.
    const int32_t values[] = {s.highestSickCombo, s.currentSickCombo, s.hitNotes,  s.totalNoteHits,
                              s.totalSickHits,    s.currentScore,     s.missedHits};
    JsonWriter w;
    w.StartObject();
    for (std::size_t i = 0; i < 7; ++i) {
        w.Key(PlayerStat::MemberNames()[i]).Int(values[i]);
    }
    w.EndObject();
    out << w.str() << "\n";
    return kOk;
}

int MbTool::StatsWrite(const std::string &file, const std::vector<std::string> &numbers,
                       std::ostream &out) {
    int32_t v[7] = {};
    for (std::size_t i = 0; i < 7; ++i) {
        // All seven numbers are parsed before any folder or file is touched, so a bad one leaves
        // the disk as it was. The message counts from 1: a fault at index 2 is reported as N3.
        if (!ParseInt32(numbers[i], v[i])) {
            throw std::invalid_argument("N" + std::to_string(i + 1) + " (" +
                                        PlayerStat::MemberNames()[i] + ") \"" + numbers[i] +
                                        "\" is not a 32-bit integer");
        }
    }
    // Filled by position, so the fields of PlayerStat must stay declared in the order of the
    // command's arguments.
    PlayerStat s{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    std::vector<uint8_t> bytes = s.ToNrbf();
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare file name such as "stats.dat" has no parent path, and there is then no folder to
    // create.
    if (!parent.empty()) {
        std::error_code ec;
        // The error code keeps this call from throwing and is not looked at; whether the file can
        // be written is settled by the write below.
        std::filesystem::create_directories(parent, ec);
    }
    TextFile::WriteAtomic(file, std::string(bytes.begin(), bytes.end()));
    out << "wrote " << file << " (" << bytes.size() << " bytes)\n";
    return kOk;
}

int MbTool::CharacterRead(const std::string &file, std::istream &in, std::ostream &out) {
    // Bytes that don't form a character make this throw, and Run reports it; nothing has been
    // printed by then.
    const ExportableZibCharacter c =
        ExportableZibCharacter::FromNrbf(ReadBytes(file, in), SourceName(file));
    out << c.ToJson() << "\n";
    return kOk;
}

int MbTool::CharacterWrite(const std::string &file, const std::string &outFile, std::istream &in,
                           std::ostream &out) {
    // The JSON is read and converted to bytes before the output folder is made, so bad input
    // creates nothing on disk.
    const ExportableZibCharacter c =
        ExportableZibCharacter::FromJson(ReadInput(file, in), SourceName(file));
    const std::vector<uint8_t> bytes = c.ToNrbf();
    std::filesystem::path parent = std::filesystem::path(outFile).parent_path();
    // As in StatsWrite, a bare file name needs no folder, and a failure to create one is left for
    // the write to show.
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }
    TextFile::WriteAtomic(outFile, std::string(bytes.begin(), bytes.end()));
    // Names the character as parsed from the JSON, which lets the user see that the intended one
    // was written.
    out << "wrote " << outFile << " (" << c.characterName << ", " << bytes.size() << " bytes)\n";
    return kOk;
}

} // namespace Marrowbeat
