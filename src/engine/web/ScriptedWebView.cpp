/*
 * Plays the page's part for a web view without a display. Events made by the test are gathered in
 * pending_, and a frame hook, added with the first of them, passes the batch to the callbacks set
 * on the view. Deliver takes the hook away again, so an idle view holds none. The list of live
 * views tells Deliver whether a callback has destroyed the view it is working for.
 */
#include "engine/web/ScriptedWebView.h"

#include "engine/frame/FrameHooks.h"

#include <algorithm>
#include <cstdlib>

namespace Engine {

namespace {
std::vector<ScriptedWebView *> &Live() {
    static std::vector<ScriptedWebView *> views;
    return views;
}
} // namespace

ScriptedWebView::ScriptedWebView() {
    Live().push_back(this);
}

ScriptedWebView::~ScriptedWebView() {
    // The hook's lambda holds this, so it must go before the view does; events still waiting are
    // dropped.
    if (hook_ != 0) {
        FrameHooks::Remove(hook_);
    }
    auto &views = Live();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

const std::vector<ScriptedWebView *> &ScriptedWebView::all() {
    return Live();
}

void ScriptedWebView::SetVisibility(bool visible) {
    // Counts changes from hidden to shown, not calls: true, true, false, true on a new view gives
    // 2.
    if (visible && !visible_) {
        ++shown_;
    }
    visible_ = visible;
}

void ScriptedWebView::FinishLoading() {
    // The address is copied now, so a LoadURL made before delivery does not change what onLoaded
    // gets.
    Queue(Kind::Loaded, url());
}

void ScriptedWebView::FailLoading(const std::string &reason) {
    Queue(Kind::Failed, reason);
}

void ScriptedWebView::PostMessage(const std::string &message) {
    Queue(Kind::Message, message);
}

void ScriptedWebView::Click() {
    Queue(Kind::Click, "");
}

void ScriptedWebView::PressKey(int code) {
    Queue(Kind::Key, std::to_string(code));
}

void ScriptedWebView::Crash() {
    Queue(Kind::Gone, "the page's process ended");
}

void ScriptedWebView::CloseFromOutside() {
    Queue(Kind::Gone, "closed from outside");
}

void ScriptedWebView::Queue(Kind kind, std::string text) {
    pending_.push_back(Pending{kind, std::move(text)});
    if (hook_ == 0) {
        hook_ = FrameHooks::Add(FramePhase::BeginFrame, "scripted web view", [this] { Deliver(); });
    }
}

void ScriptedWebView::Deliver() {
    std::vector<Pending> now;
    now.swap(pending_);
    // The callbacks may destroy this view: everything after them goes through the live list.
    int hook = hook_;
    // Cleared before the callbacks run, so that an event queued by one of them adds a fresh hook
    // and waits in the emptied pending_ for it.
    hook_ = 0;
    FrameHooks::Remove(hook);
    for (const Pending &p : now) {
        const auto &views = Live();
        if (std::find(views.begin(), views.end(), this) == views.end()) {
            return;
        }
        switch (p.kind) {
        case Kind::Loaded:
            if (onLoaded) {
                onLoaded(p.text);
            }
            break;
        case Kind::Failed:
            if (onLoadFailed) {
                onLoadFailed(p.text);
            }
            break;
        case Kind::Message:
            if (onMessage) {
                onMessage(p.text);
            }
            break;
        case Kind::Click:
            // Only a page on the screen can be clicked.
            if (visible_ && onClick) {
                onClick();
            }
            break;
        case Kind::Key:
            if (visible_ && onKey) {
                onKey(std::atoi(p.text.c_str()));
            }
            break;
        case Kind::Gone:
            // Hidden before onGone; clicks and keys later in the batch are then dropped, unless
            // the callback shows the view again.
            visible_ = false;
            if (onGone) {
                onGone(p.text);
            }
            break;
        }
    }
}

} // namespace Engine
