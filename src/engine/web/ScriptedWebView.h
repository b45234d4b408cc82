// A web view without a display: records what the game asks of it; tests play the page's part.
#pragma once

#include "engine/web/WebView.h"

#include <string>
#include <vector>

namespace Engine {

class ScriptedWebView final : public WebView {
public:
    ScriptedWebView();
    ~ScriptedWebView() override;

    void SetVisibility(bool visible) override;
    bool visible() const override { return visible_; }
    void SetMargins(const WebViewMargins &margins) override { margins_ = margins; }
    void EvaluateJS(const std::string &script) override { scripts_.push_back(script); }

    // What the game asked for, in order.
    const std::vector<std::string> &loads() const { return loads_; }
    const std::vector<std::string> &scripts() const { return scripts_; }
    const WebViewMargins &margins() const { return margins_; }
    int timesShown() const { return shown_; }

    // The page's side, delivered at the start of the next frame, as a real view delivers.
    void FinishLoading();
    void FailLoading(const std::string &reason = "page not found");
    void PostMessage(const std::string &message);
    // The user's side: a real click inside the page, a key pressed in it.
    void Click();
    void PressKey(int code);
    void Crash();
    void CloseFromOutside();

    // The views alive now, oldest first (tests find the one the game made).
    static const std::vector<ScriptedWebView *> &all();

protected:
    void DoLoad(const std::string &url) override { loads_.push_back(url); }

private:
    enum class Kind { Loaded, Failed, Message, Gone, Click, Key };
    void Queue(Kind kind, std::string text);
    void Deliver();
    struct Pending {
        Kind kind;
        std::string text;
    };
    std::vector<Pending> pending_;
    std::vector<std::string> loads_;
    std::vector<std::string> scripts_;
    WebViewMargins margins_;
    bool visible_ = false;
    int shown_ = 0;
    int hook_ = 0;
};

} // namespace Engine
