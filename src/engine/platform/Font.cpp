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

struct Where {
    std::string assetsFolder;
    std::string path;
    bool searched = false;
};

Where &W() {
    static Where where;
    return where;
}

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

struct Faces {
    bool ttfStarted = false;
    std::map<std::pair<int, bool>, TTF_Font *> open;

    // Fonts opened by code that never shut the renderer down (tools, tests) are closed at
    // process exit, so nothing of SDL_ttf is left behind.
    ~Faces() {
        for (auto &[key, font] : open) {
            if (font != nullptr)
                TTF_CloseFont(font);
        }
        if (ttfStarted)
            TTF_Quit();
    }
};

Faces &F() {
    static Faces faces;
    return faces;
}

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
    if (bold)
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    f.open[key] = font;
    return font;
}

int Width(TTF_Font *font, const std::string &s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

} // namespace

void Font::SetAssetsFolder(const std::string &folder) {
    Where &w = W();
    if (w.assetsFolder == folder)
        return;
    w.assetsFolder = folder;
    if (w.searched) {
        const std::string before = w.path;
        w.searched = false;
        if (Path() != before)
            CloseAll(); // faces of the old file
    }
}

const std::string &Font::Path() {
    Where &w = W();
    if (!w.searched) {
        w.path = FindFont(w.assetsFolder);
        w.searched = true;
    }
    return w.path;
}

std::string Font::FindFile(const std::string &fileName) {
    return FindFontFile(W().assetsFolder, fileName, nullptr);
}

bool Font::available() {
    return !Path().empty();
}

int Font::MeasureWidth(const std::string &line, int pixelSize, bool bold) {
    TTF_Font *font = Face(pixelSize, bold);
    return font != nullptr ? Width(font, line) : 0;
}

int Font::LineHeight(int pixelSize, bool bold) {
    TTF_Font *font = Face(pixelSize, bold);
    return font != nullptr ? TTF_FontLineSkip(font) : 0;
}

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
                    if (!line.empty())
                        lines.push_back(line);
                    line.clear();
                    while (Width(font, word) > wrapWidth && word.size() > 1) {
                        size_t cut = word.size();
                        while (cut > 1 && Width(font, word.substr(0, cut)) > wrapWidth) {
                            --cut;
                            while (cut > 1 &&
                                   (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                                --cut;
                        }
                        lines.push_back(word.substr(0, cut));
                        word = word.substr(cut);
                    }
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

RenderedText Font::Render(const std::string &text, int pixelSize, bool bold, int wrapWidth,
                          int align, float lineSpacing) {
    RenderedText out;
    TTF_Font *font = Face(pixelSize, bold);
    if (font == nullptr || text.empty())
        return out;
    const auto lines = WrapLines(text, pixelSize, bold, wrapWidth);
    const int skip =
        std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * lineSpacing)));
    const int height = TTF_FontHeight(font);
    int widest = 0;
    std::vector<SDL_Surface *> rendered;
    for (const auto &line : lines) {
        SDL_Surface *s = nullptr;
        if (!line.empty()) {
            SDL_Surface *raw =
                TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
            if (raw != nullptr) {
                s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(raw);
            }
        }
        if (s != nullptr)
            widest = std::max(widest, s->w);
        rendered.push_back(s);
    }
    out.width = std::max(wrapWidth, widest);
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
                a = std::max(a, row[x * 4 + 3]);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return out;
}

void Font::CloseAll() {
    Faces &f = F();
    for (auto &[key, font] : f.open) {
        if (font != nullptr)
            TTF_CloseFont(font);
    }
    f.open.clear();
    if (f.ttfStarted) {
        TTF_Quit();
        f.ttfStarted = false;
    }
}

} // namespace Engine::Platform
