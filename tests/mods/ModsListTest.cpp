// The mods list panel on live objects: one card per scanned mod folder, the ticks, the
// empty icon, the content height, and scrolling within the content.
#include "mods/ModsList.h"

#include "common/EngineFixture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "menus/MenuMenager.h"
#include "mods/Mod.h"
#include "mods/ModListItem.h"
#include "mods/ModLoader.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

using Engine::GameObject;

// Builds the mods list panel from cards made in memory and reads the live objects it created,
// without a mod folder on disk. A test fills the static ModLoader::cards first, Build then makes
// the panel from them, and the checks go through list.things. Cards set after Build would need
// UpdateModList to show up. TearDown empties the cards so that the next test starts without them.
class ModsListTest : public MbTest::EngineFixture {
protected:
    void TearDown() override {
        ModLoader::cards.clear();
        EngineFixture::TearDown();
    }

    ModsList &Build() {
        GameObject &canvas = Engine::CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>().Stretch();
        // The shell is only the back button's target here: it stays switched off.
        GameObject &shellObject = Engine::CreateObject("Shell");
        // Switched off before MenuMenager is added, so the component joins an object that is
        // already inactive.
        shellObject.SetActive(false);
        auto &shell = shellObject.AddComponent<MenuMenager>();
        GameObject &panel = Engine::CreateObject("ModsMenu", &canvas.transform());
        panel.AddComponent<Engine::RectTransform>().Stretch();
        ModsList &list = ModsList::Build(panel, shell, nullptr);
        // Runs before the list is handed out, so the tests don't read objects fresh from Build.
        Step(1);
        return list;
    }

    // A null mod makes the card of a skipped folder, with a problem that names its meta.json.
    static ModCard Card(const std::string &folder, std::shared_ptr<Mod> mod) {
        ModCard card;
        card.folderName = folder;
        card.mod = std::move(mod);
        if (!card.mod) {
            card.skipped = ModProblem{"/mods/" + folder + "/meta.json", "invalid JSON"};
        }
        return card;
    }

    // at() throws for a card that doesn't exist, where plain indexing would read past the end.
    static ModListItem &Item(const ModsList &list, std::size_t i) {
        return *list.things.at(i).get()->GetComponent<ModListItem>();
    }
};

TEST_F(ModsListTest, NoModsNoCardsAndAContentHeightOfMinusOne) {
    ModsList &list = Build();
    EXPECT_TRUE(list.things.empty());
    // The height is 310 per card minus 1, so no cards at all give -1.
    EXPECT_EQ(list.viewport.get()->sizeDelta.y, -1.0f);
}

// With no mod folder the page is not blank: it says where mods go and where they are
// described; with a card it says nothing of the kind.
TEST_F(ModsListTest, AnEmptyListSaysWhereModsGoAndPointsToTheDocs) {
    ModLoader::SetModsFolder("/games/marrowbeat/data/Mods");
    ModsList &list = Build();
    Engine::Text *note = list.emptyNote.get();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->gameObject().activeSelf());
    EXPECT_NE(note->text.find("/games/marrowbeat/data/Mods"), std::string::npos) << note->text;
    EXPECT_NE(note->text.find("docs/formats/mod.md"), std::string::npos) << note->text;
    ModLoader::cards.push_back(Card("broken", nullptr));
    list.UpdateModList();
    EXPECT_FALSE(note->gameObject().activeSelf());
    ModLoader::SetModsFolder("");
}

TEST_F(ModsListTest, EachCardShowsItsModAndTheFourTicks) {
    auto songsOnly = std::make_shared<Mod>();
    songsOnly->data.title = "Songs only";
    songsOnly->data.description = "one song";
    songsOnly->songNames = {"Quiet"};
    auto full = std::make_shared<Mod>();
    full->data.title = "Full";
    full->characters.emplace_back();
    full->weeks.emplace_back();
    full->songNames = {"a"};
    full->stages.emplace_back();
    full->modIcon = Engine::Sprite::FromTexture(
        Engine::Texture::Create(4, 4, std::vector<uint8_t>(64, 255), "icon"));
    ModLoader::cards = {Card("s", songsOnly), Card("broken", nullptr), Card("f", full)};
    ModsList &list = Build();
    ASSERT_EQ(list.things.size(), 3u);
    EXPECT_EQ(list.viewport.get()->sizeDelta.y, 3 * 310.0f - 1.0f);

    const ModListItem &s = Item(list, 0);
    EXPECT_EQ(s.title.get()->text, "Songs only");
    EXPECT_EQ(s.description.get()->text, "one song");
    EXPECT_EQ(s.icon.get()->sprite, nullptr); // a mod without icon.png: an empty icon
    EXPECT_FALSE(s.hasCustomCharacter.get()->isOn());
    EXPECT_TRUE(s.hasCustomSongs.get()->isOn());
    EXPECT_FALSE(s.hasCustomWeeks.get()->isOn());
    EXPECT_FALSE(s.hasCustomStages.get()->isOn());
    EXPECT_TRUE(s.problem.get()->text.empty());

    // The loaded mods come first, in load order; the skipped ones after them.
    const ModListItem &b = Item(list, 2);
    EXPECT_EQ(b.title.get()->text, "broken"); // the folder's name
    EXPECT_EQ(b.problem.get()->text, "Skipped: meta.json: invalid JSON");

    const ModListItem &f = Item(list, 1);
    EXPECT_EQ(f.icon.get()->sprite, full->modIcon);
    for (const auto *tick :
         {&f.hasCustomCharacter, &f.hasCustomSongs, &f.hasCustomWeeks, &f.hasCustomStages}) {
        EXPECT_TRUE(tick->get()->isOn());
        EXPECT_FALSE(tick->get()->interactable);
    }
    // Cards stand one under the other, 310 units apart.
    const float y0 = list.things[0].get()->GetComponent<Engine::RectTransform>()->screenRect().y;
    const float y2 = list.things[2].get()->GetComponent<Engine::RectTransform>()->screenRect().y;
    EXPECT_FLOAT_EQ(y2 - y0, 620.0f);
}

TEST_F(ModsListTest, ScrollingStaysWithinTheContent) {
    for (int i = 0; i < 5; ++i) {
        ModLoader::cards.push_back(Card("m" + std::to_string(i), std::make_shared<Mod>()));
    }
    ModsList &list = Build();
    list.Scroll(-100.0f);
    EXPECT_EQ(list.scrollPosition(), 0.0f);
    list.Scroll(310.0f);
    EXPECT_EQ(list.scrollPosition(), 310.0f);
    list.Scroll(10000.0f);
    EXPECT_EQ(list.scrollPosition(), 5 * 310.0f - 1.0f - list.visibleHeight);
    // Scrolled to the end, the last card ends above the "Back" button.
    Step(1);
    const Engine::GameObject *back = Engine::GameObject::Find("ModsBack");
    ASSERT_NE(back, nullptr);
    const auto button = back->GetComponent<Engine::RectTransform>()->screenRect();
    const auto last = list.things[4].get()->GetComponent<Engine::RectTransform>()->screenRect();
    const bool apart = last.y + last.height <= button.y || button.y + button.height <= last.y;
    EXPECT_TRUE(apart) << "card " << last.y << "+" << last.height << ", button " << button.y << "+"
                       << button.height;
    // Rebuilding shows the first card again.
    list.UpdateModList();
    EXPECT_EQ(list.scrollPosition(), 0.0f);
    EXPECT_EQ(list.things.size(), 5u);
}

} // namespace
} // namespace Marrowbeat
