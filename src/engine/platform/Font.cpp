/*
 * Finds a font file, opens it through SDL_ttf at each size asked for, and measures, wraps or draws
 * text with it. Two function-local statics hold the state: the found path, and the open faces by
 * size and boldness, each paired with a fallback face for glyphs it lacks. Measuring and drawing
 * go through Face, which searches and starts SDL_ttf on first use, and both cut lines with Runs.
 * Render wraps the text, draws each line to a surface and gathers the alpha into one white bitmap.
 * Nothing here locks that state, so calls must not overlap.
 */
#include "engine/platform/Font.h"

#include "engine/platform/PlatformLog.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace Engine::Platform {
namespace {

constexpr const char *kFontFile = "DejaVuSans.ttf";
// Drawn where DejaVu Sans has no glyph (Chinese, Japanese, Korean): fonts-wqy-microhei.
constexpr const char *kFallbackFile = "wqy-microhei.ttc";

// The cached search for the main font. searched is separate from path because an empty path is
// also a valid result: a failed search is remembered and its error is not reported again on each
// call.
struct Where {
    std::string assetsFolder;
    std::string path;
    bool searched = false;
};

// A local static is built on first use, so this works even when called while other statics are
// being set up.
Where &W() {
    static Where where;
    return where;
}

// The error_code form makes a missing or unreadable path count as no file instead of throwing.
bool IsFile(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A font file by name: in the assets' fonts folder, the usual system font folders, then
// anywhere under the places fontconfig looks. Empty when there is none; `looked` lists the
// folders tried first.
std::string FindFontFile(const std::string &assets, const std::string &fileName,
                         std::string *looked) {
    std::vector<std::string> candidates;
    // The assets folder goes first, so a font shipped there wins over an installed one.
    if (!assets.empty())
        candidates.push_back((std::filesystem::path(assets) / "fonts" / fileName).string());
    for (const char *dir :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
          "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/system/fonts"}) {
        candidates.push_back(std::string(dir) + "/" + fileName);
    }
    for (const auto &c : candidates) {
        if (IsFile(c))
            return c;
    }
    std::vector<std::string> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char *home = std::getenv("HOME")) {
        roots.push_back(std::string(home) + "/.local/share/fonts");
        roots.push_back(std::string(home) + "/.fonts");
    }
    // The slow part, reached only when no direct candidate exists. Errors go to ec: one that stops
    // the walk of a root ends that root only, and the next is still tried.
    std::error_code ec;
    for (const auto &root : roots) {
        if (!std::filesystem::is_directory(root, ec))
            continue;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == fileName)
                return it->path().string();
        }
    }
    if (looked != nullptr) {
        for (const auto &c : candidates)
            *looked += "\n  " + c;
    }
    return {};
}

// Reports the failure itself, so callers need only test for an empty path. The roots walked
// recursively are not in `looked`, hence the fixed last line of the message.
std::string FindFont(const std::string &assets) {
    std::string looked;
    std::string path = FindFontFile(assets, kFontFile, &looked);
    if (path.empty()) {
        Report(Severity::Error,
               std::string("No font for text: ") + kFontFile +
                   " was not found (install the fonts-dejavu-core package). Looked in:" + looked +
                   "\n  and under /usr/share/fonts, /usr/local/share/fonts, ~/.local/share/fonts");
    }
    return path;
}

// Owns the SDL_ttf faces. A null in `open` records a size that failed to open, so it is neither
// retried nor reported again. `fallback` is keyed by the main face's pointer, so the two maps must
// be emptied together or old pointers would stay behind as keys.
struct Faces {
    bool ttfStarted = false;
    std::map<std::pair<int, bool>, TTF_Font *> open;
    // The fallback face of each open face (null when there is no fallback font).
    std::map<TTF_Font *, TTF_Font *> fallback;
    std::string fallbackPath;
    // Like Where::searched: keeps the missing-font warning from being repeated for each new size.
    bool fallbackSearched = false;

    // Fonts opened by code that never shut the renderer down (tools, tests) are closed at
    // process exit, so nothing of SDL_ttf is left behind.
    ~Faces() {
        // Faces have to be closed before TTF_Quit, which frees the library they depend on.
        CloseFaces();
        if (ttfStarted)
            TTF_Quit();
    }
    void CloseFaces() {
        for (auto &[key, font] : open) {
            if (font != nullptr)
                TTF_CloseFont(font);
        }
        for (auto &[primary, font] : fallback) {
            if (font != nullptr)
                TTF_CloseFont(font);
        }
        open.clear();
        fallback.clear();
    }
};

Faces &F() {
    static Faces faces;
    return faces;
}

// Gives the cached face for a size and weight, opening it and its fallback on first request; null
// when there is no font or it cannot be opened. The face stays owned by the cache and is valid
// until the faces are closed, so callers must not keep it or close it.
TTF_Font *Face(int pixelSize, bool bold) {
    const std::string &path = Font::Path();
    if (path.empty())
        return nullptr;
    Faces &f = F();
    if (!f.ttfStarted) {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            Report(Severity::Error,
                   std::string("Cannot start the font renderer: ") + TTF_GetError());
            return nullptr;
        }
        f.ttfStarted = true;
    }
    // Clamped before the key is made, so sizes 512 and 900 share one face instead of opening two
    // alike.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = f.open.find(key); it != f.open.end())
        return it->second;
    TTF_Font *font = TTF_OpenFont(path.c_str(), pixelSize);
    if (font == nullptr) {
        Report(Severity::Error, "Cannot open font " + path + ": " + TTF_GetError());
        f.open[key] = nullptr;
        return nullptr;
    }
    // Bold is a style SDL_ttf applies to the same file, which is why the weight is part of the
    // key: one face cannot serve both.
    if (bold)
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    f.open[key] = font;
    if (!f.fallbackSearched) {
        f.fallbackPath = Font::FindFile(kFallbackFile);
        f.fallbackSearched = true;
        if (f.fallbackPath.empty()) {
            Report(Severity::Warning,
                   std::string("No font for Chinese, Japanese and Korean text: ") + kFallbackFile +
                       " was not found (install the fonts-wqy-microhei package); such text "
                       "shows as boxes");
        }
    }
    TTF_Font *fallback = nullptr;
    if (!f.fallbackPath.empty()) {
        // A .ttc file is a collection of faces; index 0 takes the first. If it does not open, null
        // is stored below and text is drawn with the main face alone.
        fallback = TTF_OpenFontIndex(f.fallbackPath.c_str(), pixelSize, 0);
        if (fallback != nullptr) {
            if (bold)
                TTF_SetFontStyle(fallback, TTF_STYLE_BOLD);
            TTF_SetFontHinting(fallback, TTF_HINTING_LIGHT);
        }
    }
    f.fallback[font] = fallback;
    return font;
}

// One piece of a line drawn with one face.
struct Run {
    std::string text;
    TTF_Font *font = nullptr;
};

// The next code point of UTF-8 text at i (advancing i); a byte that starts no valid sequence
// stands for itself.
Uint32 NextCodePoint(const std::string &s, size_t &i) {
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For E6 BC
    // A2: extra is 2 and cp starts at 6, then becomes 0x1BC, then 0x6F22.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    Uint32 cp = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
    // The sequence would run past the end of the text, so only its first byte is consumed.
    if (extra > 0 && i + static_cast<size_t>(extra) >= s.size()) {
        extra = 0;
        cp = b;
    }
    for (int k = 1; k <= extra; ++k) {
        // Following bytes must look like 10xxxxxx. If one does not, extra falls back to 0 and i
        // moves by one byte, so the offending byte is read again as a start of its own.
        if ((byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
            extra = 0;
            cp = b;
            break;
        }
        cp = (cp << 6) | (byte(i + static_cast<size_t>(k)) & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// The line cut where it changes between the face and its fallback: each character goes to
// the face that has its glyph, the main face first.
std::vector<Run> Runs(TTF_Font *font, const std::string &line) {
    std::vector<Run> runs;
    auto it = F().fallback.find(font);
    TTF_Font *fallback = it != F().fallback.end() ? it->second : nullptr;
    size_t i = 0;
    while (i < line.size()) {
        const size_t start = i;
        const Uint32 cp = NextCodePoint(line, i);
        TTF_Font *face = font;
        // ASCII skips the glyph lookups and stays with the main face. So does a character neither
        // face has, which then shows as the main face's missing-glyph box.
        if (fallback != nullptr && cp > 0x7F && TTF_GlyphIsProvided32(font, cp) == 0 &&
            TTF_GlyphIsProvided32(fallback, cp) != 0)
            face = fallback;
        if (runs.empty() || runs.back().font != face)
            runs.push_back(Run{std::string(), face});
        // The original bytes are copied, not re-encoded, so the runs joined together give the line
        // back. With a fallback, two Latin letters, two Chinese ones and a Latin one make three
        // runs.
        runs.back().text.append(line, start, i - start);
    }
    return runs;
}

// Adds up the runs as RenderLine sets them side by side. A run that cannot be measured counts as
// 0.
int Width(TTF_Font *font, const std::string &s) {
    int total = 0;
    for (const Run &run : Runs(font, s)) {
        int w = 0, h = 0;
        if (!run.text.empty() && TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0)
            total += w;
    }
    return total;
}

// One line as an RGBA surface, its runs side by side on the main face's baseline; null for
// nothing to draw.
SDL_Surface *RenderLine(TTF_Font *font, const std::string &line) {
    std::vector<SDL_Surface *> pieces;
    std::vector<int> lifts;
    int width = 0;
    for (const Run &run : Runs(font, line)) {
        SDL_Surface *raw =
            TTF_RenderUTF8_Blended(run.font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (raw == nullptr)
            continue;
        // RGBA32 means the bytes R, G, B, A in that order on any machine, which the four-byte
        // copies below and Render's alpha read rely on.
        SDL_Surface *piece = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (piece == nullptr)
            continue;
        pieces.push_back(piece);
        // How far down the piece moves so that baselines meet: with ascents of 20 (main) and 17
        // (fallback) it is 3. It is negative for a taller fallback, whose top rows are then cut
        // off.
        lifts.push_back(TTF_FontAscent(font) - TTF_FontAscent(run.font));
        width += piece->w;
    }
    // The common case, a single run already on the main baseline, needs no second surface; the
    // caller takes ownership of the piece.
    if (pieces.size() == 1 && lifts[0] == 0)
        return pieces[0];
    // As tall as the main face, so a fallback run does not change the line's height. The new
    // surface starts zeroed, that is transparent, where no piece is copied.
    SDL_Surface *out = width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, TTF_FontHeight(font),
                                                                  32, SDL_PIXELFORMAT_RGBA32)
                                 : nullptr;
    int x0 = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        SDL_Surface *piece = pieces[k];
        // Even when `out` could not be made the loop still runs, because it frees the pieces.
        if (out != nullptr) {
            SDL_LockSurface(piece);
            SDL_LockSurface(out);
            for (int y = 0; y < piece->h; ++y) {
                const int ty = y + lifts[k];
                if (ty < 0 || ty >= out->h)
                    continue;
                const auto *from = static_cast<const uint8_t *>(piece->pixels) +
                                   static_cast<size_t>(y) * static_cast<size_t>(piece->pitch);
                auto *to = static_cast<uint8_t *>(out->pixels) +
                           static_cast<size_t>(ty) * static_cast<size_t>(out->pitch);
                for (int x = 0; x < piece->w && x0 + x < out->w; ++x) {
                    std::memcpy(to + static_cast<size_t>(x0 + x) * 4,
                                from + static_cast<size_t>(x) * 4, 4);
                }
            }
            SDL_UnlockSurface(out);
            SDL_UnlockSurface(piece);
        }
        x0 += piece->w;
        SDL_FreeSurface(piece);
    }
    return out;
}

} // namespace

// If a search was already made it is repeated at once, and open faces are dropped only when the
// file found differs. Before any search the folder is just stored.
void Font::SetAssetsFolder(const std::string &folder) {
    Where &w = W();
    if (w.assetsFolder == folder)
        return;
    w.assetsFolder = folder;
    if (w.searched) {
        // A copy, since Path returns a reference to the very string the new search overwrites.
        const std::string before = w.path;
        w.searched = false;
        if (Path() != before)
            CloseAll(); // faces of the old file
    }
}

// Searches on first call and returns the remembered path after that, empty when nothing was found.
// The reference stays valid, but its text can change with SetAssetsFolder.
const std::string &Font::Path() {
    Where &w = W();
    if (!w.searched) {
        w.path = FindFont(w.assetsFolder);
        w.searched = true;
    }
    return w.path;
}

// Searches the disk on each call and reports nothing; a caller that needs the path often should
// keep it, as Face does.
std::string Font::FindFile(const std::string &fileName) {
    return FindFontFile(W().assetsFolder, fileName, nullptr);
}

// May run the font search, and report its failure, if nothing has asked for the path yet.
bool Font::available() {
    return !Path().empty();
}

// Measures without wrapping; 0 when no face can be opened.
int Font::MeasureWidth(const std::string &line, int pixelSize, bool bold) {
    TTF_Font *font = Face(pixelSize, bold);
    return font != nullptr ? Width(font, line) : 0;
}

int Font::LineHeight(int pixelSize, bool bold) {
    TTF_Font *font = Face(pixelSize, bold);
    return font != nullptr ? TTF_FontLineSkip(font) : 0;
}

// Splits at newlines, then wraps each paragraph by measured width. The result has at least one
// entry: empty text gives one empty line, and "a\n" gives "a" and an empty line.
std::vector<std::string> Font::WrapLines(const std::string &text, int pixelSize, bool bold,
                                         int wrapWidth) {
    std::vector<std::string> lines;
    TTF_Font *font = Face(pixelSize, bold);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        // Without a face or a positive width there is nothing to wrap against, so only newlines
        // split the text.
        if (font == nullptr || wrapWidth <= 0 || Width(font, paragraph) <= wrapWidth) {
            lines.push_back(paragraph);
        } else {
            // Greedy word wrap; a single word wider than the line is broken by characters.
            std::string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                size_t j = paragraph.find(' ', i);
                if (j == std::string::npos)
                    j = paragraph.size();
                std::string word = paragraph.substr(i, j - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (Width(font, candidate) <= wrapWidth) {
                    line = candidate;
                } else {
                    // Nothing is pushed when the very first word is too wide, which would leave a
                    // blank line above it.
                    if (!line.empty())
                        lines.push_back(line);
                    line.clear();
                    while (Width(font, word) > wrapWidth && word.size() > 1) {
                        size_t cut = word.size();
                        // Shortens from the end until the piece fits. word[cut] is the first byte
                        // left out; while it is a UTF-8 continuation byte the cut moves back
                        // towards the start of that character. For "café" (5 bytes) the cut goes
                        // from 5 to 4, then on to 3, giving "caf". It stops at 1, so each round
                        // takes at least a byte and the outer loop ends.
                        while (cut > 1 && Width(font, word.substr(0, cut)) > wrapWidth) {
                            --cut;
                            while (cut > 1 &&
                                   (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                                --cut;
                        }
                        lines.push_back(word.substr(0, cut));
                        word = word.substr(cut);
                    }
                    // What is left of a broken word starts the next line, so following words can
                    // still join it.
                    line = word;
                }
                i = j + 1;
            }
            lines.push_back(line);
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

// Draws the text into one bitmap: align 1 centres, 2 sets right, and other values set left. The
// result is left at its defaults when there is no face or no text.
RenderedText Font::Render(const std::string &text, int pixelSize, bool bold, int wrapWidth,
                          int align, float lineSpacing) {
    RenderedText out;
    TTF_Font *font = Face(pixelSize, bold);
    if (font == nullptr || text.empty())
        return out;
    const auto lines = WrapLines(text, pixelSize, bold, wrapWidth);
    // At least one pixel, so a zero or negative spacing cannot make the height shrink as lines are
    // added.
    const int skip =
        std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * lineSpacing)));
    const int height = TTF_FontHeight(font);
    int widest = 0;
    std::vector<SDL_Surface *> rendered;
    for (const auto &line : lines) {
        SDL_Surface *s = line.empty() ? nullptr : RenderLine(font, line);
        if (s != nullptr)
            widest = std::max(widest, s->w);
        // Null is kept for blank lines too: the index in this list decides the row, so dropping
        // one would pull later lines up.
        rendered.push_back(s);
    }
    // The wrap width is the minimum, so alignment works within the whole box; an overlong line
    // widens it.
    out.width = std::max(wrapWidth, widest);
    // The last line takes the full font height instead of a step: three lines with a skip of 24
    // and a height of 28 need 24 * 2 + 28 = 76 rows.
    out.height = skip * static_cast<int>(lines.size() - 1) + height;
    if (out.width <= 0 || out.height <= 0) {
        for (auto *s : rendered)
            SDL_FreeSurface(s);
        out = RenderedText{};
        return out;
    }
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    // White everywhere, so that tinting by the text's colour gives that colour.
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
    }
    for (size_t li = 0; li < rendered.size(); ++li) {
        SDL_Surface *s = rendered[li];
        if (s == nullptr)
            continue;
        int x0 = 0;
        if (align == 1)
            x0 = (out.width - s->w) / 2;
        if (align == 2)
            x0 = out.width - s->w;
        const int y0 = static_cast<int>(li) * skip;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h && y0 + y < out.height; ++y) {
            const auto *row = static_cast<const uint8_t *>(s->pixels) +
                              static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
            for (int x = 0; x < s->w && x0 + x < out.width; ++x) {
                if (x0 + x < 0)
                    continue;
                uint8_t &a =
                    out.rgba[(static_cast<size_t>(y0 + y) * static_cast<size_t>(out.width) +
                              static_cast<size_t>(x0 + x)) *
                                 4 +
                             3];
                // Only the alpha is taken. With tight spacing the rows of neighbouring lines
                // overlap, and the larger value keeps the later line's transparent pixels from
                // erasing the one above.
                a = std::max(a, row[x * 4 + 3]);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return out;
}

// Closes the faces before stopping SDL_ttf. Clearing ttfStarted lets Face start it again, so text
// can be drawn after this; the found path stays cached.
void Font::CloseAll() {
    Faces &f = F();
    f.CloseFaces();
    if (f.ttfStarted) {
        TTF_Quit();
        f.ttfStarted = false;
    }
}

} // namespace Engine::Platform
