/*
 * Rebuilds the asset folder from the loaded content, doing the small shared work at once and
 * queueing the heavy drawing and audio as jobs. AddJobs clears the folder, writes the week table,
 * captions and charts on the calling thread, then hands named jobs to the pool. The jobs keep
 * their makers alive through shared pointers, but several also use this object, so the generator
 * and its content must outlive the pool's work.
 */
#include "Generator.h"

#include "AppIcon.h"
#include "CharacterArt.h"
#include "ContentJson.h"
#include "DialogueArt.h"
#include "JobPool.h"
#include "SongMaker.h"
#include "SoundMaker.h"
#include "StageArt.h"
#include "UiArt.h"
#include "VideoArt.h"

#include <fstream>
#include <memory>
#include <stdexcept>

namespace Marrowbeat::Content {

Generator::Generator(const ContentData &data, std::filesystem::path assets)
    : data_(data), assets_(std::move(assets)) {}

void Generator::WriteWeeks() const {
    JsonWriter j;
    j.StartArray();
    for (const auto &w : data_.weeks) {
        j.StartObject();
        j.Key("index").Int(w.index);
        j.Key("scene").String(w.scene);
        j.Key("name").String(w.name);
        j.Key("opponent").String(w.opponent);
        j.Key("script").String(w.script);
        StringArray(j.Key("songs"), w.songs);
        j.Key("preview").String("ui/weeks/week" + std::to_string(w.index) + ".png");
        j.Key("songsPath").String("songs/");
        j.Key("bpm").StartArray();
        // One tempo per song in the order of the songs array, so the two match by index.
        for (const auto &title : w.songs)
            j.Int(data_.FindSong(title)->bpm);
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    std::ofstream out(assets_ / "weeks.json", std::ios::binary);
    out << j.str();
    std::ofstream captions(assets_ / "captions.txt", std::ios::binary);
    for (const auto &c : data_.captions)
        captions << c << "\n";
    // Either stream failing, whether on opening or on writing, ends in the same exception.
    if (!out || !captions)
        throw std::runtime_error("cannot write the week table or the captions");
}

// Whatever the folder held is lost, so this must finish before any job writes there; queueing
// comes last for that reason.
void Generator::AddJobs(JobPool &pool) {
    // remove_all on a symlink removes the link only, never a prebuilt folder it points to.
    std::filesystem::remove_all(assets_);
    // If the assets path was a link, a real folder now takes its place.
    for (const char *sub : {"songs", "stages", "characters", "ui", "music", "sounds", "portraits"})
        std::filesystem::create_directories(assets_ / sub);
    WriteWeeks();

    // The longest jobs (song audio) first, so the threads finish together.
    int n = 0;
    const int total = static_cast<int>(data_.songs.size());
    for (const auto &song : data_.songs) {
        ++n;
        auto folder = assets_ / "songs" / song.title;
        std::filesystem::create_directories(folder);
        // Both audio jobs hold the same maker, which is freed when the last of them is gone. The
        // charts are written right here, so they exist before either job is queued.
        auto maker = std::make_shared<SongMaker>(song);
        maker->WriteCharts(folder);
        const std::string label =
            "song " + std::to_string(n) + "/" + std::to_string(total) + " " + song.title;
        pool.Add(label + " instrumental",
                 [maker, folder] { maker->WriteInstrumental(folder / "Inst.ogg"); });
        pool.Add(label + " voices", [maker, folder] { maker->WriteVoices(folder / "Voices.ogg"); });
    }
    // The character is captured by value, as the loop variable is gone by the time the job runs;
    // assets_ is still read through this.
    for (const auto &c : data_.characters)
        pool.Add("character " + c.name, [this, c] { CharacterArt(c).Write(assets_); });
    for (const auto &w : data_.weeks)
        pool.Add("stage " + w.scene, [this, w] { StageArt(data_, w, assets_).Write(); });
    // One painter serves the five jobs below, which may overlap on different threads.
    auto ui = std::make_shared<UiArt>(data_, assets_);
    pool.Add("ui notes", [ui] { ui->WriteNotes(); });
    pool.Add("ui hud", [ui] { ui->WriteHud(); });
    pool.Add("ui screens", [ui] { ui->WriteScreens(); });
    pool.Add("ui menus", [ui] { ui->WriteMenus(); });
    pool.Add("ui weeks", [ui] { ui->WriteWeeks(); });
    auto dialogue = std::make_shared<DialogueArt>(data_, assets_);
    pool.Add("dialogue box", [dialogue] { dialogue->WriteBox(); });
    auto videos = std::make_shared<VideoArt>(data_, assets_);
    pool.Add("cutscene videos", [videos] { videos->Write(); });
    // These jobs share one DialogueArt with the box job. WriteSong is const and writes inside the
    // folder of its own song, so songs with different titles do not touch each other's files.
    for (const auto &d : data_.dialogues)
        pool.Add("dialogue " + d.song, [dialogue, d] { dialogue->WriteSong(d); });
    auto sounds = std::make_shared<SoundMaker>(assets_);
    pool.Add("music menu", [sounds] { sounds->WriteMenuMusic(); });
    pool.Add("music game over", [sounds] { sounds->WriteGameOverMusic(); });
    pool.Add("sounds", [sounds] { sounds->WriteEffects(); });
    pool.Add("application icon", [this] { AppIcon::Write(assets_); });
}

} // namespace Marrowbeat::Content
