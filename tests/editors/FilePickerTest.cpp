/*
 * Drives a picker against a small folder on disk and checks what it lists, what it accepts and
 * which folder it remembers. The fixture puts the same entries under the data directory for each
 * test. A test opens the picker with a request, moves or confirms, then reads the outcome back
 * from the picker's state.
 */
#include "editors/FilePicker.h"

#include "characters/TestImages.h"
#include "common/EngineFixture.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

class FilePickerTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = fs::path(dataDir()) / "pick";
        // The filter spells the extension ".png" in lower case, so listing this file depends on a
        // match that ignores case.
        MbTest::WriteText(root / "a.PNG", "x");
        MbTest::WriteText(root / "b.jpg", "x");
        MbTest::WriteText(root / "notes.txt", "x");
        fs::create_directories(root / "sub");
    }
    FilePicker::Request Images() const {
        FilePicker::Request r;
        r.mode = FilePicker::Mode::File;
        r.title = "Select Image";
        r.confirmText = "Load";
        r.filters = {FilePicker::AllFiles(), PickerFilter{"Images", {".jpg", ".png"}}};
        // An index into the filters above: 1 is "Images", which hides notes.txt.
        r.selectedFilter = 1;
        r.tool = "test";
        return r;
    }
    fs::path root;
};

TEST_F(FilePickerTest, FiltersListFoldersFirstThenMatchingFiles) {
    FilePicker picker;
    picker.Open(Images());
    ASSERT_TRUE(picker.Navigate(root.string()));
    std::vector<std::string> names;
    for (const auto &e : picker.entries()) {
        names.push_back((e.folder ? "/" : "") + e.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"/sub", "a.PNG", "b.jpg"}));
}

TEST_F(FilePickerTest, FileModeConfirmsOnlyAFileThatPassesTheFilter) {
    FilePicker picker;
    picker.Open(Images());
    picker.Navigate(root.string());
    // Names are taken relative to the folder navigated to. A refused name leaves the picker open,
    // so the same picker can still accept b.jpg below.
    EXPECT_FALSE(picker.Confirm("notes.txt"));
    EXPECT_TRUE(picker.isOpen());
    EXPECT_FALSE(picker.Confirm("missing.png"));
    EXPECT_FALSE(picker.Confirm("sub"));
    EXPECT_TRUE(picker.Confirm("b.jpg"));
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(picker.confirmed());
    ASSERT_EQ(picker.paths().size(), 1u);
    EXPECT_EQ(picker.paths()[0], (root / "b.jpg").string());
}

TEST_F(FilePickerTest, FolderModeAndTheRememberedFolder) {
    FilePicker picker;
    FilePicker::Request r;
    r.mode = FilePicker::Mode::Folder;
    r.tool = "folders";
    picker.Open(r);
    EXPECT_FALSE(picker.Confirm((root / "a.PNG").string()));
    EXPECT_TRUE(picker.Confirm((root / "sub").string()));
    EXPECT_EQ(FilePicker::LastFolder("folders"), (root / "sub").string());
    // Another tool keeps its own folder.
    EXPECT_NE(FilePicker::LastFolder("other"), (root / "sub").string());
    // Reopening for the same tool starts in the folder confirmed last. Cancelling then leaves no
    // path over from that first round.
    picker.Open(r);
    EXPECT_EQ(picker.folder(), (root / "sub").string());
    picker.Cancel();
    EXPECT_FALSE(picker.confirmed());
    EXPECT_TRUE(picker.paths().empty());
}

} // namespace
} // namespace Marrowbeat
