/*
 * Shows a rotating, tappable picture in a corner of the main menu, driven by a list fetched from a
 * server. Enabling the object checks the ads setting and the network, then starts one routine that
 * fetches the list and retries while the request fails. A usable list is stored in the fields, and
 * a second routine steps through it: load a picture, bind its link, wait, move on. Both routines
 * check the ads setting again as they loop, so switching ads off ends them at their next pass.
 * They share the request field and the widget handles, which Build fills in.
 */
#include "ads/BannerLoader.h"

#include "ads/AdSettings.h"
#include "engine/log/Log.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "formats/ImageHeader.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>

namespace Marrowbeat {

namespace {

using W = MenuWidgets;

// A list that asks for a new picture every frame would hammer the server.
constexpr float kShortestInterval = 1.0f;

// Fills only the first occurrence of the slot; a text without the slot comes back unchanged.
std::string Replace(std::string text, const std::string &slot, const std::string &value) {
    std::size_t at = text.find(slot);
    if (at != std::string::npos) {
        text.replace(at, slot.size(), value);
    }
    return text;
}

// Why a downloaded picture cannot be shown; empty when it can.
std::string ImageRefusal(const std::vector<std::uint8_t> &bytes) {
    if (bytes.size() > BannerLoader::kMaxImageBytes) {
        return "the image is larger than 8 MiB";
    }
    // Reads the size from the image header before the picture is decoded, so a small file that
    // declares huge dimensions is turned away early. A side of exactly 4096 passes and 4097 does
    // not.
    std::optional<ImageSize> size = ImageHeader::ReadSize(bytes);
    if (!size) {
        return "the data is not a PNG or JPEG image";
    }
    const auto side = static_cast<std::uint32_t>(BannerLoader::kMaxImageSide);
    if (size->width > side || size->height > side) {
        return "the image is larger than 4096 pixels on a side (" + std::to_string(size->width) +
               "x" + std::to_string(size->height) + ")";
    }
    return {};
}

} // namespace

BannerLoader &BannerLoader::Build(Engine::Transform *parent) {
    // The top right corner of the menu is free: the entries are in the middle, the tools
    // entry at the top left, the mods entry and the arrow buttons below and to the right.
    Engine::GameObject &root =
        W::Node("BannerLoader", parent, {1.0f, 1.0f}, {-192, -57}, {360, 90});
    auto &loader = root.AddComponent<BannerLoader>();
    Engine::GameObject &picture =
        W::Node("BannerImage", &root.transform(), {0.5f, 0.5f}, {0, 0}, {360, 90});
    auto &image = W::AddPlain(picture, Engine::Color::white());
    image.preserveAspect = true;
    auto &tap = picture.AddComponent<Engine::Button>();
    loader.bannerImage = Engine::Handle<Engine::Image>(&image);
    loader.bannerButton = Engine::Handle<Engine::Button>(&tap);
    auto &close = W::MakeButton("BannerClose", &root.transform(), {1.0f, 1.0f}, {-18, -18},
                                {32, 32}, "X", [] {});
    loader.closeButton = Engine::Handle<Engine::Button>(&close);
    // The close handle has only just been set, so the listener is attached here; closeBound_ keeps
    // the call in OnEnable from adding a second one.
    loader.BindClose();
    // Both show once the first picture is in.
    picture.SetActive(false);
    close.gameObject().SetActive(false);
    return loader;
}

void BannerLoader::Awake() {
    // An address set before Awake is kept; only an empty one is filled in from the settings.
    if (jsonUrl.empty()) {
        jsonUrl = AdSettings::BannerListUrl();
    }
}

void BannerLoader::BindClose() {
    if (auto *close = closeButton.get(); close != nullptr && !closeBound_) {
        // The listener holds a handle rather than a raw pointer, so a click after the loader is
        // gone finds null and does nothing.
        close->onClick.AddListener([self = Engine::Handle<BannerLoader>(this)] {
            if (auto *b = self.get()) {
                b->HideBanner();
            }
        });
        closeBound_ = true;
    }
}

void BannerLoader::OnEnable() {
    BindClose();
    if (!AdSettings::Enabled()) {
        gameObject().SetActive(false);
        return;
    }
    Engine::NetworkReachability reach = Engine::Network::internetReachability();
    if (reach == Engine::NetworkReachability::ReachableViaLocalAreaNetwork ||
        reach == Engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
        StartRoutine(LoadBannerData());
    } else {
        gameObject().SetActive(false);
    }
}

void BannerLoader::HideBanner() {
    gameObject().SetActive(false);
}

// Loops only while the request itself fails, waiting five seconds between tries. An answer that
// arrives ends the routine either way: a list that does not parse, is switched off or is empty
// hides the widget, and a good one hands over to ChangeBanner.
Engine::Routine BannerLoader::LoadBannerData() {
    for (;;) {
        if (!AdSettings::Enabled()) {
            HideBanner();
            co_return;
        }
        request_ = Engine::WebRequest::Get(jsonUrl, -1, kMaxAdJsonBytes);
        // Awaits a local copy, because request_ is a field that the next list or image request
        // overwrites.
        Engine::WebRequest request = request_;
        co_await request;
        if (request.result() == Engine::WebRequestResult::Success) {
            std::string error;
            std::optional<BannerList> list =
                ParseBannerList(request.text(), AdSettings::DefaultBannerLink(), &error);
            if (!list) {
                Engine::Log::Error("Banner list refused: " + error);
                gameObject().SetActive(false);
                co_return;
            }
            showBanner = list->show_banner;
            banners = std::move(list->banners);
            changeInterval = list->change_interval;
            if (showBanner && !banners.empty()) {
                StartRoutine(ChangeBanner());
            } else {
                gameObject().SetActive(false);
            }
            co_return;
        }
        Engine::Log::Chatter(Engine::LogLevel::Warning,
                             "فشل تحميل JSON، المحاولة مجددًا بعد 5 ثوانٍ...");
        co_await Engine::WaitForSeconds{5.0};
    }
}

Engine::Routine BannerLoader::ChangeBanner() {
    for (;;) {
        if (banners.empty()) {
            co_return;
        }
        if (!AdSettings::Enabled()) {
            HideBanner();
            co_return;
        }
        // The index is a public field and may not fit the current list: with 3 entries, an index
        // of 5 becomes 2. The empty check above must come first, since the upper bound would
        // otherwise be -1.
        currentIndex = std::clamp(currentIndex, 0, static_cast<int>(banners.size()) - 1);
        // Copied, not referenced, because the list could change while the routine is suspended in
        // the awaits below.
        const BannerEntry entry = banners[static_cast<std::size_t>(currentIndex)];
        co_await LoadImageWithRetry(entry.image, maxRetries);
        Bind(entry.link);
        // Wraps round at the end: with 3 entries the index runs 0, 1, 2, 0.
        currentIndex = (currentIndex + 1) % static_cast<int>(banners.size());
        // The wait starts after the picture has loaded, so load time adds to the interval. A
        // configured interval of 0 still waits one second.
        co_await Engine::WaitForSeconds{std::max(kShortestInterval, changeInterval)};
    }
}

void BannerLoader::Bind(const std::string &link) {
    auto *button = bannerButton.get();
    if (button == nullptr) {
        return;
    }
    boundLink_ = link;
    // Earlier listeners go first; otherwise one tap would open the link of each banner bound so
    // far.
    button->onClick.RemoveAllListeners();
    // Network::OpenURL opens only http and https addresses, without a shell.
    button->onClick.AddListener([self = Engine::Handle<BannerLoader>(this), link] {
        // Ads turned off while the menu showed the banner: it goes, and opens nothing.
        if (!AdSettings::Enabled()) {
            if (auto *b = self.get()) {
                b->HideBanner();
            }
            return;
        }
        Engine::Network::OpenURL(link);
    });
}

// Takes the address by value because the routine lives on across its awaits. With retries at 3,
// the passes i = 0, 1 and 2 each send a request, and i = 3 logs the error and gives up. With 0 it
// logs at once and fetches nothing.
Engine::Routine BannerLoader::LoadImageWithRetry(std::string url, int retries) {
    if (!Engine::Network::IsOpenableURL(url)) {
        Engine::Log::Warning("Banner image refused \"" + Engine::Network::ShownURL(url) +
                             "\": only http and https addresses are fetched");
        co_return;
    }
    for (int i = 0;; ++i) {
        if (i >= retries) {
            // The address goes in last, so a "{0}" inside it is not mistaken for the slot of the
            // count.
            Engine::Log::Error(Replace(
                Replace("فشل تحميل الصورة بعد {0} محاولات: {1}", "{0}", std::to_string(retries)),
                "{1}", Engine::Network::ShownURL(url)));
            co_return;
        }
        request_ = Engine::WebRequest::GetTexture(url, -1, kMaxImageBytes);
        Engine::WebRequest request = request_;
        co_await request;
        std::shared_ptr<Engine::Texture> texture;
        if (request.result() == Engine::WebRequestResult::Success) {
            // A refused or undecodable picture leaves the texture null, so it uses up an attempt
            // and waits three seconds just like a failed download.
            std::string refusal = ImageRefusal(request.bytes());
            if (refusal.empty()) {
                texture = Engine::Texture::LoadFromMemory(request.bytes(),
                                                          Engine::Network::ShownURL(url));
            } else {
                Engine::Log::Warning("Banner image " + Engine::Network::ShownURL(url) +
                                     " refused: " + refusal);
            }
        }
        if (!texture) {
            Engine::Log::Chatter(Engine::LogLevel::Warning,
                                 Replace(Replace("فشل تحميل الصورة ({0}/{1})، المحاولة مجددًا...",
                                                 "{0}", std::to_string(i + 1)),
                                         "{1}", std::to_string(retries)));
            co_await Engine::WaitForSeconds{3.0};
            continue;
        }
        if (auto *image = bannerImage.get()) {
            image->sprite = Engine::Sprite::FromTexture(texture, {0.5f, 0.5f});
            image->color = Engine::Color::white();
            // Only the first picture finds the image object inactive; that is when the close
            // button appears too. Later pictures just replace the sprite.
            if (!image->gameObject().activeSelf()) {
                image->gameObject().SetActive(true);
                if (auto *close = closeButton.get()) {
                    close->gameObject().SetActive(true);
                }
            }
        }
        ++imagesShown_;
        co_return;
    }
}

} // namespace Marrowbeat
