// The tools' own file and folder picker, drawn with Dear ImGui: the same on every platform
// and in scripted runs.
#pragma once

#include "engine/routine/Routine.h"

#include <string>
#include <vector>

namespace Marrowbeat {

// A named set of extensions (".png"); an empty set is the all-files choice.
struct PickerFilter {
    std::string name;
    std::vector<std::string> extensions;

    // Whether a file name passes (extensions compared without regard to letter case).
    bool Matches(const std::string &fileName) const;
};

// One dialog at a time: Open it, draw it every frame (inside the ImGui frame) until it
// closes, then read confirmed() and paths(). Closing logs "TITLE: True" when confirmed,
// "TITLE: False" when not. Single choice: paths() holds one full path
// when confirmed. The folder it opens in is the one last confirmed for the same tool
// (kept in the settings store), else the working folder.
class FilePicker final {
public:
    enum class Mode { File, Folder };

    struct Request {
        Mode mode = Mode::File;
        std::string title;
        std::string confirmText = "Select";
        // File mode: the filter choices; empty means all files only.
        std::vector<PickerFilter> filters;
        int selectedFilter = 0;
        // The tool whose last folder is remembered ("stageEditor", ...).
        std::string tool;
    };

    static PickerFilter AllFiles() { return {"All files", {}}; }
    // A folder to choose, for the tool.
    static Request ForFolder(std::string title, std::string tool);
    // A file to choose, for the tool: the files passing filter at first, all files the other
    // choice.
    static Request ForFile(std::string title, std::string tool, PickerFilter filter,
                           std::string confirmText = "Select");

    void Open(Request request);
    // Opens the dialog; a routine co_awaits what this gives to wait until the dialog closes.
    // Make the request a local first: GCC cannot carry the temporaries of a call with string
    // literals across the co_await ("array used as initializer").
    Engine::WaitWhile Ask(Request request);
    bool isOpen() const { return open_; }
    bool confirmed() const { return confirmed_; }
    const std::vector<std::string> &paths() const { return paths_; }

    // Draws the dialog while it is open. Escape or "Cancel" closes it unconfirmed.
    void Draw();

    // --- the parts that do not draw -----------------------------------------------------
    const std::string &folder() const { return folder_; }
    // Moves to a folder (relative names are taken from the current one); false with an
    // error shown when it is not a folder.
    bool Navigate(const std::string &path);
    // The typed path or the chosen entry, confirmed: a file in file mode (that exists and
    // passes the filter), a folder in folder mode (that exists). False, with the reason in
    // error(), otherwise.
    bool Confirm(const std::string &typed);
    void Cancel();
    const std::string &error() const { return error_; }

    struct Entry {
        std::string name;
        bool folder = false;
    };
    // Folders first, then (file mode) the files passing the filter, each sorted by name.
    const std::vector<Entry> &entries() const { return entries_; }

    static std::string LastFolder(const std::string &tool);
    static void RememberFolder(const std::string &tool, const std::string &folder);
    // The settings key of a tool's last folder.
    static std::string FolderKey(const std::string &tool) { return "toolFolder." + tool; }

private:
    void Refresh();
    std::string Resolve(const std::string &path) const;
    const PickerFilter *filter() const;
    void Close(bool confirmed);

    Request request_;
    bool open_ = false;
    bool popupOpened_ = false;
    bool confirmed_ = false;
    std::vector<std::string> paths_;
    std::string folder_;
    std::string typed_;
    std::string error_;
    int selected_ = -1;
    std::vector<Entry> entries_;
};

} // namespace Marrowbeat
