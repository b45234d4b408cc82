// The game's TrueType font (DejaVu Sans) rendered into RGBA pixel blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Platform {

struct RenderedText {
    int width = 0;
    int height = 0;
    // White pixels, the text's shape in alpha; rows from the top.
    std::vector<uint8_t> rgba;
};

class Font final {
public:
    // The built-in content folder, searched first; the engine sets it before drawing text.
    static void SetAssetsFolder(const std::string &folder);
    // Where the font file is: the assets' "fonts/DejaVuSans.ttf", then the usual system
    // font folders. Empty (and one error line through the log sink) when there is none.
    static const std::string &Path();
    // Another font file by name, looked for in the same places; empty when there is none.
    static std::string FindFile(const std::string &fileName);
    static bool available();

    // Breaks text into lines: at "\n", and between words where a line would grow past
    // wrapWidth pixels (0: no wrapping).
    static std::vector<std::string> WrapLines(const std::string &text, int pixelSize, bool bold,
                                              int wrapWidth);
    static int MeasureWidth(const std::string &line, int pixelSize, bool bold);
    static int LineHeight(int pixelSize, bool bold);
    // align: 0 left, 1 centre, 2 right (of the widest line, or of wrapWidth when given).
    static RenderedText Render(const std::string &text, int pixelSize, bool bold, int wrapWidth,
                               int align, float lineSpacing);
    // Frees the opened font faces (shutdown, tests).
    static void CloseAll();
};

} // namespace Engine::Platform
