// The menu's remote banner: a rotating picture from the server's list; a tap opens its link,
// the close button hides it for as long as the menu scene lasts.
#pragma once

#include "engine/net/WebRequest.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "formats/AdConfig.h"

#include <string>
#include <vector>

namespace Engine {
class Button;
class Image;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class BannerLoader final : public Engine::Component {
public:
    // Images above these are refused.
    static constexpr std::size_t kMaxImageBytes = 8u * 1024u * 1024u;
    static constexpr int kMaxImageSide = 4096;

    Engine::Handle<Engine::Image> bannerImage;
    // The button on bannerImage's object.
    Engine::Handle<Engine::Button> bannerButton;
    Engine::Handle<Engine::Button> closeButton;
    std::string jsonUrl;
    std::vector<BannerEntry> banners;
    int currentIndex = 0;
    float changeInterval = 5.0f;
    bool showBanner = true;
    int maxRetries = 3;

    // The widget in the corner of the main menu, under `parent`.
    static BannerLoader &Build(Engine::Transform *parent);

    void Awake() override;
    void OnEnable() override;
    void HideBanner();

    // The link a tap opens now (empty before the first banner).
    const std::string &boundLink() const { return boundLink_; }
    // Banner images shown so far.
    int imagesShown() const { return imagesShown_; }
    // The request last sent, list or image (tests wait on it).
    const Engine::WebRequest &lastRequest() const { return request_; }

private:
    Engine::Routine LoadBannerData();
    Engine::Routine ChangeBanner();
    Engine::Routine LoadImageWithRetry(std::string url, int retries);
    void Bind(const std::string &link);
    void BindClose();
    Engine::WebRequest request_;
    bool closeBound_ = false;
    std::string boundLink_;
    int imagesShown_ = 0;
};

} // namespace Marrowbeat
