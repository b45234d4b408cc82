/*
 * Lets a tool ask for one existing file or folder in a modal ImGui window and keeps the answer for
 * the caller to read. Open resets the state and lists the starting folder. Draw must then run each
 * frame; it turns clicks and typed text into Navigate, which moves and lists again, or Confirm,
 * which checks the choice, stores it and closes. Both take relative names from the folder shown. A
 * refused choice leaves the window open with a message. The folder last confirmed is kept per tool
 * in the settings store.
 */
#include "editors/FilePicker.h"

#include "editors/ToolGui.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Gui.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Marrowbeat {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // char may hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The error_code overload turns a path that cannot be read into a plain false instead of an
// exception; IsFile does the same.
bool IsFolder(const std::string &path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool IsFile(const std::string &path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

} // namespace

bool PickerFilter::Matches(const std::string &fileName) const {
    if (extensions.empty()) {
        return true;
    }
    const std::string lowered = Lower(fileName);
    for (const std::string &ext : extensions) {
        const std::string e = Lower(ext);
        // The name must be longer than the extension, so "a.PNG" passes ".png" (five characters
        // against four) while a file called just ".png" does not.
        if (lowered.size() > e.size() &&
            lowered.compare(lowered.size() - e.size(), e.size(), e) == 0) {
            return true;
        }
    }
    return false;
}

std::string FilePicker::LastFolder(const std::string &tool) {
    const std::string stored = Engine::SettingsStore::GetString(FolderKey(tool));
    // A remembered folder may have been deleted or moved since, so it is checked before use.
    if (IsFolder(stored)) {
        return stored;
    }
    return Engine::Paths::WorkingFolder();
}

void FilePicker::RememberFolder(const std::string &tool, const std::string &folder) {
    if (!tool.empty() && IsFolder(folder)) {
        Engine::SettingsStore::SetString(FolderKey(tool), folder);
        Engine::SettingsStore::Save();
    }
}

FilePicker::Request FilePicker::ForFolder(std::string title, std::string tool) {
    Request request;
    request.mode = Mode::Folder;
    request.title = std::move(title);
    request.tool = std::move(tool);
    return request;
}

FilePicker::Request FilePicker::ForFile(std::string title, std::string tool, PickerFilter filter,
                                        std::string confirmText) {
    Request request;
    request.mode = Mode::File;
    request.title = std::move(title);
    request.confirmText = std::move(confirmText);
    // All files takes index 0 and the caller's filter index 1, which is why 1 is the one selected.
    request.filters = {AllFiles(), std::move(filter)};
    request.selectedFilter = 1;
    request.tool = std::move(tool);
    return request;
}

Engine::WaitWhile FilePicker::Ask(Request request) {
    Open(std::move(request));
    // Open has already set open_, so the wait cannot end before the dialog shows. The lambda holds
    // this, so the picker must outlive the waiting routine.
    return Engine::WaitWhile{[this] { return open_; }};
}

void FilePicker::Open(Request request) {
    request_ = std::move(request);
    // Comes before the range check below so that file mode has at least one filter for index 0 to
    // name.
    if (request_.mode == Mode::File && request_.filters.empty()) {
        request_.filters.push_back(AllFiles());
    }
    if (request_.selectedFilter < 0 ||
        request_.selectedFilter >= static_cast<int>(request_.filters.size())) {
        request_.selectedFilter = 0;
    }
    open_ = true;
    popupOpened_ = false;
    confirmed_ = false;
    paths_.clear();
    error_.clear();
    typed_.clear();
    folder_ = LastFolder(request_.tool);
    Refresh();
}

const PickerFilter *FilePicker::filter() const {
    if (request_.mode != Mode::File || request_.filters.empty()) {
        return nullptr;
    }
    return &request_.filters[static_cast<std::size_t>(request_.selectedFilter)];
}

void FilePicker::Refresh() {
    entries_.clear();
    // The index belongs to the old list and could point at some other entry in the new one.
    selected_ = -1;
    std::error_code ec;
    std::vector<Entry> folders;
    std::vector<Entry> files;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec so that one entry whose type cannot be read is left out without
        // ending the listing.
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_directory(typeError)) {
            folders.push_back({name, true});
        } else if (request_.mode == Mode::File && it->is_regular_file(typeError)) {
            const PickerFilter *f = filter();
            if (f == nullptr || f->Matches(name)) {
                files.push_back({name, false});
            }
        }
    }
    if (ec) {
        error_ = "cannot list " + folder_ + ": " + ec.message();
    }
    // Compares bytes, so capitals sort first: "Zoo" comes before "alley".
    auto byName = [](const Entry &a, const Entry &b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries_ = std::move(folders);
    entries_.insert(entries_.end(), files.begin(), files.end());
}

// Turns typed text or an entry name into a full path. In folder "/art/stages", "../ui/" joins to
// "/art/stages/../ui/", normalises to "/art/ui/" and loses its last slash; the size test keeps the
// root "/" whole. Empty text gives the current folder, which lets folder mode confirm it with
// nothing typed.
std::string FilePicker::Resolve(const std::string &path) const {
    if (path.empty()) {
        return folder_;
    }
    fs::path p(path);
    if (p.is_relative()) {
        p = fs::path(folder_) / p;
    }
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

bool FilePicker::Navigate(const std::string &path) {
    const std::string target = Resolve(path);
    if (!IsFolder(target)) {
        error_ = "not a folder: " + target;
        return false;
    }
    folder_ = target;
    error_.clear();
    typed_.clear();
    Refresh();
    return true;
}

bool FilePicker::Confirm(const std::string &typed) {
    const std::string target = Resolve(typed);
    if (request_.mode == Mode::File) {
        if (!IsFile(target)) {
            error_ = "not a file: " + target;
            return false;
        }
        // A typed path need not come from the filtered list, so the filter is applied again here.
        const PickerFilter *f = filter();
        if (f != nullptr && !f->Matches(fs::path(target).filename().string())) {
            error_ = "not one of the " + f->name + " files: " + target;
            return false;
        }
        RememberFolder(request_.tool, fs::path(target).parent_path().string());
    } else {
        if (!IsFolder(target)) {
            error_ = "not a folder: " + target;
            return false;
        }
        RememberFolder(request_.tool, target);
    }
    // Filled before Close lowers open_, so a routine waiting on Ask finds the path when it
    // resumes.
    paths_ = {target};
    Close(true);
    return true;
}

void FilePicker::Cancel() {
    paths_.clear();
    Close(false);
}

void FilePicker::Close(bool confirmed) {
    confirmed_ = confirmed;
    open_ = false;
    Engine::Log::Info(request_.title + (confirmed ? ": True" : ": False"));
}

void FilePicker::Draw() {
    if (!open_) {
        return;
    }
    const char *id = "##file picker";
    // ImGui needs OpenPopup once per opening, not each frame; Open resets the flag.
    if (!popupOpened_) {
        ImGui::OpenPopup(id);
        popupOpened_ = true;
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(ImVec2(820, 520));
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(id, nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoMove)) {
        return;
    }
    ImGui::TextUnformatted(request_.title.c_str());
    ImGui::Separator();
    ImGui::Text("Folder: %s", folder_.c_str());
    if (ToolGui::Button("Up")) {
        Navigate(fs::path(folder_).parent_path().string());
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(520);
    bool enter = ImGui::InputTextWithHint(
        "Path",
        request_.mode == Mode::File ? "type a file or folder path, Return"
                                    : "type a folder path, Return",
        &typed_, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    ToolGui::Track("Path");
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::SameLine();
    if (ToolGui::Button("Go")) {
        enter = true;
    }
    if (enter) {
        // In file mode a folder is entered rather than refused, so Return on empty text just lists
        // the current folder again; in folder mode Confirm takes the folder and closes.
        const std::string target = Resolve(typed_);
        if (IsFolder(target) && request_.mode == Mode::File) {
            Navigate(target);
        } else {
            Confirm(typed_);
        }
    }
    // Confirm above may have closed the dialog, so open_ is tested again here and further down.
    if (open_ && request_.mode == Mode::Folder) {
        ImGui::SameLine();
        if (ToolGui::Button("Create")) {
            std::error_code ec;
            const std::string target = Resolve(typed_);
            // create_directories returns false when the folder already exists, so IsFolder makes
            // that count as success. The folder is entered, not confirmed.
            if (typed_.empty()) {
                error_ = "type the new folder's name first";
            } else if (fs::create_directories(target, ec) || IsFolder(target)) {
                Navigate(target);
            } else {
                error_ = "cannot create " + target + ": " + ec.message();
            }
        }
    }

    ImGui::BeginChild("##entries", ImVec2(0, 330), true);
    bool chosenByDoubleClick = false;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const Entry &e = entries_[static_cast<std::size_t>(i)];
        const std::string label = (e.folder ? "[folder] " : "") + e.name;
        if (ImGui::Selectable(label.c_str(), selected_ == i,
                              ImGuiSelectableFlags_AllowDoubleClick)) {
            selected_ = i;
            if (ImGui::IsMouseDoubleClicked(0)) {
                chosenByDoubleClick = true;
            }
        }
    }
    ImGui::EndChild();
    // Handled after the loop, with a copy of the entry, because Navigate rebuilds entries_ and
    // would upset an iteration over it.
    if (open_ && chosenByDoubleClick && selected_ >= 0) {
        const Entry e = entries_[static_cast<std::size_t>(selected_)];
        if (e.folder) {
            Navigate(e.name);
        } else {
            Confirm(e.name);
        }
    }

    if (request_.mode == Mode::File && request_.filters.size() > 1) {
        ImGui::SetNextItemWidth(240);
        const PickerFilter *f = filter();
        const bool open = ImGui::BeginCombo("Filter", f != nullptr ? f->name.c_str() : "");
        ToolGui::Track("Filter");
        if (open) {
            for (int i = 0; i < static_cast<int>(request_.filters.size()); ++i) {
                const PickerFilter &choice = request_.filters[static_cast<std::size_t>(i)];
                std::string text = choice.name;
                for (const std::string &ext : choice.extensions) {
                    text += " " + ext;
                }
                if (ImGui::Selectable(text.c_str(), i == request_.selectedFilter)) {
                    request_.selectedFilter = i;
                    Refresh();
                }
                ToolGui::Track("Filter/" + choice.name);
            }
            ImGui::EndCombo();
        }
        ImGui::SameLine();
    }
    if (!error_.empty()) {
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", error_.c_str());
    } else {
        ImGui::NewLine();
    }
    if (ToolGui::Button(request_.confirmText.c_str(), 120) && open_) {
        // Typed text wins over the clicked entry. With neither, the empty choice resolves to the
        // current folder: folder mode takes it, file mode answers "not a file".
        std::string choice = typed_;
        if (choice.empty() && selected_ >= 0) {
            choice = entries_[static_cast<std::size_t>(selected_)].name;
        }
        Confirm(choice);
    }
    ImGui::SameLine();
    if (ToolGui::Button("Cancel", 120) || Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) {
        if (open_) {
            Cancel();
        }
    }
    // Brings ImGui's popup in line with open_, whichever control above closed the dialog.
    if (!open_) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace Marrowbeat
