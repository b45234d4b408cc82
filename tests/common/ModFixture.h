// Builds mod folders in code for the mod tests, the end-to-end runs and the mod benchmark:
// compressed PNG sheets drawn here, character records, weeks, songs with their charts, stages.
#pragma once

#include "formats/ExportableZibCharacter.h"
#include "stages/Level.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace MbTest {

namespace fs = std::filesystem;

// RGBA pixels, rows from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Pixels(int w, int h, std::array<std::uint8_t, 4> fill = {0, 0, 0, 0})
        : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            std::copy(fill.begin(), fill.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    void Fill(int x0, int y0, int w, int h, std::array<std::uint8_t, 4> c) {
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
                std::uint8_t *p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                std::copy(c.begin(), c.end(), p);
            }
        }
    }
};

inline void WriteFile(const fs::path &path, const std::string &bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const fs::path &path, const std::vector<std::uint8_t> &bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// An 8-bit RGBA PNG file around its compressed rows.
inline std::vector<std::uint8_t> PngFile(int width, int height,
                                         const std::vector<std::uint8_t> &idat) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [](std::vector<std::uint8_t> &v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) {
            v.push_back(static_cast<std::uint8_t>(x >> s));
        }
    };
    auto chunk = [&](const char *type, const std::vector<std::uint8_t> &data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        be32(png,
             static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(width));
    be32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return png;
}

// A deflate-compressed RGBA PNG (filter "up" on every row, as image tools write them).
inline std::vector<std::uint8_t> EncodePng(const Pixels &image) {
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t *row = &image.rgba[static_cast<std::size_t>(y) * stride];
        raw.push_back(y == 0 ? 0 : 2);
        for (std::size_t i = 0; i < stride; ++i) {
            raw.push_back(y == 0 ? row[i] : static_cast<std::uint8_t>(row[i] - row[i - stride]));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        throw std::runtime_error("zlib failed");
    }
    z.resize(size);
    return PngFile(image.width, image.height, z);
}

inline void WritePng(const fs::path &path, const Pixels &image) {
    WriteFile(path, EncodePng(image));
}

// A PNG of one colour of any size, compressed a row at a time (an 8192x8192 one is a few
// hundred kilobytes and is never held whole here).
inline void WriteFlatPng(const fs::path &path, int width, int height,
                         std::array<std::uint8_t, 4> colour) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4 + 1, 0);
    for (std::size_t i = 1; i < row.size(); ++i) {
        row[i] = colour[(i - 1) % 4];
    }
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) {
        throw std::runtime_error("zlib failed");
    }
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && z.avail_in > 0));
    }
    deflateEnd(&z);
    WriteFile(path, PngFile(width, height, out));
}

// The colour a generated character wears; the opponent screenshot test looks for it.
constexpr std::array<std::uint8_t, 4> kModCharacterColour = {230, 30, 200, 255};

// A character folder: a sheet of 5 animations x 2 frames (each frame a figure in the
// character's colour with a stripe telling the animation), its atlas, record and icons.
// sheetWidth x sheetHeight is the sheet's size; frames fill it in 5 columns and 2 rows.
inline void WriteCharacter(const fs::path &folder, const std::string &characterName,
                           int sheetWidth = 1000, int sheetHeight = 800,
                           std::array<std::uint8_t, 4> colour = kModCharacterColour) {
    const char *anims[5] = {"idle", "Sing Left", "Sing Down", "Sing Up", "Sing Right"};
    const int fw = sheetWidth / 5;
    const int fh = sheetHeight / 2;
    Pixels sheet(sheetWidth, sheetHeight);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"sheet.png\">\n";
    Marrowbeat::ExportableZibCharacter record;
    record.characterName = characterName;
    record.xmlPath = "character.xml";
    for (int a = 0; a < 5; ++a) {
        std::vector<std::string> names;
        for (int f = 0; f < 2; ++f) {
            const int x = a * fw;
            const int y = f * fh;
            // Body, head and a stripe whose place tells the pose.
            sheet.Fill(x + fw / 4, y + fh / 3, fw / 2, fh * 2 / 3, colour);
            sheet.Fill(x + fw / 3, y + fh / 12, fw / 3, fh / 4, colour);
            sheet.Fill(x + fw / 4 + (a * fw) / 12, y + fh / 2 + f * 8, fw / 6, fh / 10,
                       {255, 255, 255, 255});
            char name[64];
            std::snprintf(name, sizeof name, "%s%04d", anims[a], f);
            names.emplace_back(name);
            xml += "  <SubTexture name=\"" + std::string(name) + "\" x=\"" + std::to_string(x) +
                   "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(fw) +
                   "\" height=\"" + std::to_string(fh) + "\"/>\n";
        }
        record.animations.emplace_back(anims[a], names);
    }
    xml += "</TextureAtlas>\n";
    WritePng(folder / "sheet.png", sheet);
    WriteFile(folder / "character.xml", xml);
    WriteFile(folder / "character.dat", record.ToNrbf());
    Pixels icon(100, 100, colour);
    WritePng(folder / "icon.png", icon);
    Pixels dead(100, 100, {90, 90, 90, 255});
    WritePng(folder / "icon-ded.png", dead);
}

inline void WriteMeta(const fs::path &mod, const std::string &title,
                      const std::string &description) {
    WriteFile(mod / "meta.json", "{\"title\":\"" + title + "\",\"description\":\"" + description +
                                     "\",\"homepage\":\"https://example.org\",\"contributors\":"
                                     "[{\"name\":\"Tester\",\"role\":\"everything\"}],"
                                     "\"mod_version\":\"1.0\"}");
}

inline void WriteWeek(const fs::path &mod, const std::string &folder, const std::string &lines) {
    WriteFile(mod / "Weeks" / folder / "weekData.txt", lines);
    Pixels banner(400, 100, {60, 140, 220, 255});
    WritePng(mod / "Weeks" / folder / "img.png", banner);
}

// A chart in the game's format: `sections` sections of 16 steps at 100 beats a minute
// (2400 ms each), the opponent singing in the even ones and the player in the odd ones;
// each section holds `notesPerSection` taps, 600 ms apart from its start + 300 ms.
inline std::string Chart(const std::string &songName, const std::string &player2, int sections,
                         int notesPerSection) {
    std::string notes;
    for (int s = 0; s < sections; ++s) {
        const bool mustHit = s % 2 == 1;
        std::string sectionNotes;
        // The first two sections are the count-in's breath: no notes.
        if (s >= 2) {
            for (int n = 0; n < notesPerSection; ++n) {
                const int time = s * 2400 + 300 + n * 500;
                sectionNotes += (sectionNotes.empty() ? "" : ",") + std::string("[") +
                                std::to_string(time) + "," + std::to_string(n % 4) + ",0]";
            }
        }
        notes += (notes.empty() ? "" : ",") + std::string("{\"mustHitSection\":") +
                 (mustHit ? "true" : "false") +
                 ",\"typeOfSection\":0,\"lengthInSteps\":16,\"sectionNotes\":[" + sectionNotes +
                 "]}";
    }
    return "{\"song\":{\"player2\":\"" + player2 +
           "\",\"player1\":\"bf\",\"speed\":2,\"needsVoices\":true,\"sectionLengths\":[],"
           "\"song\":\"" +
           songName + "\",\"notes\":[" + notes + "],\"bpm\":100,\"sections\":0}}";
}

// The player's notes in Chart(..., sections, notesPerSection).
inline int ChartPlayerNotes(int sections, int notesPerSection) {
    int n = 0;
    for (int s = 2; s < sections; ++s) {
        n += s % 2 == 1 ? notesPerSection : 0;
    }
    return n;
}

// A stage folder: a backdrop, a floor and an animated lamp (a 2-frame sheet with its atlas).
inline Marrowbeat::Level WriteStage(const fs::path &folder) {
    Pixels backdrop(1600, 900, {40, 110, 70, 255});
    for (int x = 0; x < 1600; x += 200) {
        backdrop.Fill(x, 0, 100, 900, {50, 130, 85, 255});
    }
    WritePng(folder / "backdrop.png", backdrop);
    Pixels floor(1600, 200, {120, 90, 50, 255});
    WritePng(folder / "floor.png", floor);
    Pixels lamp(200, 200, {0, 0, 0, 0});
    lamp.Fill(0, 0, 100, 200, {250, 230, 90, 255});
    lamp.Fill(100, 0, 100, 200, {250, 160, 40, 255});
    WritePng(folder / "lamp.png", lamp);
    WriteFile(folder / "lamp.xml",
              "<TextureAtlas imagePath=\"lamp.png\">"
              "<SubTexture name=\"glow0000\" x=\"0\" y=\"0\" width=\"100\" height=\"200\"/>"
              "<SubTexture name=\"glow0001\" x=\"100\" y=\"0\" width=\"100\" height=\"200\"/>"
              "</TextureAtlas>");
    Marrowbeat::Level level;
    level.levelName = "";
    auto piece = [](const char *image, float x, float y, float scale, int layer, bool animated) {
        Marrowbeat::ExportableLevelObject p;
        p.imageName = image;
        p._position = {x, y};
        p._scale = {scale, scale};
        p.layer = layer;
        p.hasAnimation = animated;
        return p;
    };
    level.levelObjects = {piece("backdrop.png", -12.0f, -6.0f, 1.5f, -10, false),
                          piece("floor.png", -12.0f, -6.0f, 1.5f, -5, false),
                          piece("lamp.png", -1.0f, 0.5f, 1.0f, -4, true)};
    level.bfPos = {4.0f, -3.0f};
    level.gfPos = {0.0f, -2.5f};
    level.enemyPos = {-4.0f, -3.0f};
    level.bfCamPos = {2.0f, 0.0f};
    level.enemyCamPos = {-2.0f, 0.0f};
    WriteFile(folder / "stage.json", level.ToJson());
    return level;
}

// The hand-made mod of the mod tests: one character "Moddy" from a generated sheet, one
// week, one song "Modsong" with three charts (player notes: easy 6, normal 12, hard 18)
// that names Moddy as its opponent and the mod stage "Garden", and the stage itself.
// Inst.ogg is copied from `instSource` (a built-in song's instrumental).
struct ShowcaseMod {
    static constexpr int kSections = 8;
    static int PlayerNotes(int difficulty) {
        return ChartPlayerNotes(kSections, 2 * (difficulty + 1));
    }

    static fs::path Write(const fs::path &modsFolder, const fs::path &instSource,
                          const std::string &folderName = "showcase") {
        const fs::path mod = modsFolder / folderName;
        WriteMeta(mod, "Showcase Mod", "One character, one week, one song, one stage.");
        Pixels icon(150, 150, {250, 200, 40, 255});
        icon.Fill(40, 40, 70, 70, {230, 30, 200, 255});
        WritePng(mod / "icon.png", icon);
        WriteCharacter(mod / "Characters" / "moddy", "Moddy");
        WriteWeek(mod, "week1", "Moddy's Week\nModsong\n");
        const fs::path song = mod / "Songs" / "Modsong";
        const char *files[3] = {"easy.json", "normal.json", "hard.json"};
        for (int d = 0; d < 3; ++d) {
            WriteFile(song / files[d], Chart("Modsong", "Moddy", kSections, 2 * (d + 1)));
        }
        fs::copy_file(instSource, song / "Inst.ogg", fs::copy_options::overwrite_existing);
        WriteFile(song / "stage.txt", "Garden\n");
        WriteStage(mod / "Stages" / "Garden");
        return mod;
    }
};

} // namespace MbTest
