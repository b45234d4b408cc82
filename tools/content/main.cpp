// mbcontent: makes every built-in asset of the game from the sources in content/.
#include "CharacterArt.h"
#include "ContentData.h"
#include "Generator.h"
#include "JobPool.h"
#include "StagePreview.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

using namespace Marrowbeat::Content;

// Either pictures an existing stage or generates all content. Exit code 0 means success, 1 a
// reported failure and 2 missing arguments.
int main(int argc, char **argv) {
    std::filesystem::path content, out, preview;
    std::string previewScene;
    unsigned threads = std::thread::hardware_concurrency();
    // Arguments are read as flag and value pairs. An unknown flag is skipped along with its value,
    // and a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--content")
            content = argv[i + 1];
        else if (flag == "--out")
            out = argv[i + 1];
        else if (flag == "--preview" && i + 2 < argc) {
            // --preview SCENE FILE.png: picture a generated stage from the assets in --out.
            previewScene = argv[i + 1];
            preview = argv[i + 2];
            // This flag has two values, so one extra step is needed: from i = 1 the next flag is
            // read at 4.
            ++i;
        } else if (flag == "--threads")
            threads = static_cast<unsigned>(std::stoul(argv[i + 1]));
    }
    // Preview comes first and needs no --content, since it reads from --out; if both are given,
    // nothing is generated.
    if (!previewScene.empty() && !out.empty()) {
        try {
            if (previewScene == "all")
                StagePreview::WriteContactSheet(out, preview);
            else
                StagePreview::Write(out, previewScene, preview);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "content: error: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (content.empty() || out.empty()) {
        std::fprintf(stderr, "usage: mbcontent --content DIR --out DIR [--threads N]\n"
                             "       mbcontent --out DIR --preview SCENE FILE.png\n");
        return 2;
    }
    try {
        ContentData data = ContentData::Load(content);
        Generator generator(data, out);
        JobPool pool;
        generator.AddJobs(pool);
        // hardware_concurrency may return 0 when the count is unknown; that, or --threads 0, gives
        // two threads. Failures come back as a list, so all of them are printed before exiting.
        auto errors = pool.Run(threads == 0 ? 2 : threads);
        if (!errors.empty()) {
            for (const auto &e : errors)
                std::fprintf(stderr, "content: error: %s\n", e.c_str());
            return 1;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "content: error: %s\n", e.what());
        return 1;
    }
    std::printf("content: done\n");
    return 0;
}
