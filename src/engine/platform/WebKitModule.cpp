// The web view module: WebKitGTK behind the table of WebKitModule.h. Built as
// marrowbeat-webkit.so and loaded by WebKitView when the game first shows a page.
#include "engine/platform/WebKitModule.h"
#include "engine/platform/KeyCodes.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>

namespace Engine::Platform {

namespace {

// X11's headers define None as a macro: KeyCode::None cannot be named after them.
constexpr int kNoKey = 0;

// The state leaves Untried once and then stays Open or Failed, so a failed start is not tried
// again and every later call gets the same answer.
enum class DisplayState { Untried, Open, Failed };
DisplayState displayState = DisplayState::Untried;
// Empty unless the start failed; OpenDisplay hands the same text to each caller.
std::string displayError;

// The two schemes are matched as prefixes, but about:blank must match whole. A null address counts
// as refused.
bool IsWebScheme(const char *uri) {
    return uri != nullptr &&
           (g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "https://") ||
            std::strcmp(uri, "about:blank") == 0);
}

// The signal handlers get this object's address as their user data, so it must not move while they
// are connected, and they must be disconnected before it is freed. It holds one reference each on
// window, view and content; any of the three may still be null in a half-made view.
struct View {
    WebKitViewOptions options;
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    WebKitUserContentManager *content = nullptr;
    std::vector<WebKitEvent> events;
    bool visible = false;
    // Set between a failed load and the next start: WebKit reports a failed load as finished too,
    // and this keeps OnLoadChanged from announcing it as Loaded.
    bool loadFailed = false;
    // A primary-button press that went down on the shown view and has not come up yet.
    bool pressed = false;
    ScreenRect frame;
    // Counts the Message events in the list, not the other kinds, so a full message queue never
    // holds back a click, a crash or a refusal.
    std::size_t queuedMessages = 0;
    std::size_t droppedMessages = 0;

    void Push(WebKitEventKind kind, std::string text) {
        events.push_back(WebKitEvent{kind, std::move(text)});
    }

    // Hands over the whole list and starts a new one. With maxQueuedMessages at 64 and 70 short
    // strings posted, the caller gets 64 Message events and, at the very end, one Dropped event
    // with the text "6".
    std::vector<WebKitEvent> Take() {
        if (droppedMessages > 0) {
            Push(WebKitEventKind::Dropped, std::to_string(droppedMessages));
        }
        std::vector<WebKitEvent> out;
        out.swap(events);
        // Both counts belong to the list just handed over; left standing, they would keep the
        // queue full and report the same losses again.
        queuedMessages = 0;
        droppedMessages = 0;
        return out;
    }

    // Only the user's own presses come here: GTK delivers the window system's input events,
    // and nothing a page script does makes one.
    static gboolean OnButton(GtkWidget *, GdkEventButton *event, gpointer user) {
        auto *self = static_cast<View *>(user);
        if (event->button != 1 || !self->visible) {
            return FALSE;
        }
        // GTK sends a double click's extra event with a type of its own, which matches neither
        // branch, so a double click gives two Clicked events from its two press and release pairs.
        if (event->type == GDK_BUTTON_PRESS) {
            self->pressed = true;
        } else if (event->type == GDK_BUTTON_RELEASE && self->pressed) {
            self->pressed = false;
            self->Push(WebKitEventKind::Clicked, "");
        }
        return FALSE; // the page gets the click too
    }

    // Connected to the window, so it sees the key before the focused web view does; returning
    // FALSE passes it on to the page.
    static gboolean OnKey(GtkWidget *, GdkEventKey *event, gpointer user) {
        auto *self = static_cast<View *>(user);
        const int code = GameKeyCode(event->keyval);
        if (self->visible && code != kNoKey) {
            self->Push(WebKitEventKind::Key, std::to_string(code));
        }
        return FALSE;
    }

    // Gives the game's code for a key, or kNoKey for one the game is not told about. Both Enter
    // keys give the same code.
    static int GameKeyCode(guint keyval) {
        switch (keyval) {
        case GDK_KEY_Escape:
            return KeyCode::Escape;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return KeyCode::Return;
        case GDK_KEY_space:
            return KeyCode::Space;
        default:
            break;
        }
        // Lowering first makes Shift and Caps Lock irrelevant: A and a both give 97. A key without
        // a character gives 0, which lies outside both ranges below.
        const guint32 c = gdk_keyval_to_unicode(gdk_keyval_to_lower(keyval));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            return static_cast<int>(c);
        }
        return kNoKey;
    }

    // Takes strings only; other script values are ignored without being counted.
    static void OnMessage(WebKitUserContentManager *, WebKitJavascriptResult *result,
                          gpointer user) {
        auto *self = static_cast<View *>(user);
        JSCValue *value = webkit_javascript_result_get_js_value(result);
        if (value == nullptr || !jsc_value_is_string(value)) {
            return;
        }
        // Tested before the text is copied out, so a page that floods the queue costs a counter
        // step per message and no allocation.
        if (self->queuedMessages >= self->options.maxQueuedMessages) {
            ++self->droppedMessages;
            return;
        }
        char *text = jsc_value_to_string(value);
        // The limit is in bytes of the converted text, and a text of exactly that length passes. A
        // longer one is left out without adding to droppedMessages.
        if (text != nullptr && std::strlen(text) <= self->options.maxMessageBytes) {
            ++self->queuedMessages;
            self->Push(WebKitEventKind::Message, text);
        }
        // The converted string is a fresh allocation owned here; g_free accepts null.
        g_free(text);
    }

    static void OnLoadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer user) {
        auto *self = static_cast<View *>(user);
        if (event == WEBKIT_LOAD_STARTED) {
            self->loadFailed = false;
        } else if (event == WEBKIT_LOAD_FINISHED && !self->loadFailed) {
            const char *uri = webkit_web_view_get_uri(view);
            self->Push(WebKitEventKind::Loaded, uri != nullptr ? uri : "");
        }
    }

    // The event's text is the address, a colon and WebKit's message; a missing address leaves the
    // part before the colon empty.
    static gboolean OnLoadFailed(WebKitWebView *, WebKitLoadEvent, gchar *uri, GError *error,
                                 gpointer user) {
        auto *self = static_cast<View *>(user);
        self->loadFailed = true;
        std::string why = error != nullptr ? error->message : "unknown error";
        self->Push(WebKitEventKind::LoadFailed,
                   std::string(uri != nullptr ? uri : "") + ": " + why);
        return TRUE; // no error page
    }

    // Returning TRUE tells WebKit that the decision has been made here, so each such path must
    // first call ignore on it.
    static gboolean OnDecidePolicy(WebKitWebView *, WebKitPolicyDecision *decision,
                                   WebKitPolicyDecisionType type, gpointer user) {
        auto *self = static_cast<View *>(user);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            self->Push(WebKitEventKind::Refused, "a new window");
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            auto *navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction *action =
                webkit_navigation_policy_decision_get_navigation_action(navigation);
            WebKitURIRequest *request = webkit_navigation_action_get_request(action);
            const char *uri = webkit_uri_request_get_uri(request);
            if (!IsWebScheme(uri)) {
                webkit_policy_decision_ignore(decision);
                // Cut to 200 bytes, since the page chooses the address and could make it very
                // long.
                std::string shown = uri != nullptr ? std::string(uri).substr(0, 200) : "";
                self->Push(WebKitEventKind::Refused, shown);
                return TRUE;
            }
        }
        return FALSE; // WebKit's default for the rest
    }

    static void OnTerminated(WebKitWebView *, WebKitWebProcessTerminationReason reason,
                             gpointer user) {
        auto *self = static_cast<View *>(user);
        const char *why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                              ? "the page used too much memory"
                              : "the page's process ended";
        self->Push(WebKitEventKind::Crashed, why);
    }

    // Returning TRUE stops GTK from destroying the window, which this View still uses. The visible
    // flag stays as it is until SetVisible is called.
    static gboolean OnDelete(GtkWidget *, GdkEvent *, gpointer user) {
        auto *self = static_cast<View *>(user);
        self->Push(WebKitEventKind::Closed, "closed from outside");
        return TRUE; // the game hides the window itself
    }
};

// Starts GTK on the first call and afterwards only repeats the outcome. The locale call has to
// precede the GTK start, which would otherwise set the process's locale. On success error is
// overwritten with an empty text.
bool OpenDisplay(std::string &error) {
    // WebKitView has checked that there is a display to open.
    if (displayState == DisplayState::Untried) {
        // The game's number formats stay the C locale's.
        gtk_disable_setlocale();
        // Unlike gtk_init, this returns false when the display cannot be opened instead of ending
        // the process.
        if (gtk_init_check(nullptr, nullptr)) {
            displayState = DisplayState::Open;
        } else {
            displayState = DisplayState::Failed;
            displayError = "GTK could not open the display";
        }
    }
    error = displayError;
    return displayState == DisplayState::Open;
}

void Destroy(void *handle);

// Builds the view inside a window that stays hidden. The caller owns the returned handle and ends
// it with Destroy.
void *Create(const WebKitViewOptions &options, std::string &error) {
    if (!OpenDisplay(error)) {
        return nullptr;
    }
    auto owned = std::make_unique<View>();
    // Half-made views go through Destroy like whole ones.
    auto fail = [&owned](std::string &out, const char *why) -> void * {
        out = why;
        Destroy(owned.release());
        return nullptr;
    };
    // The View is on the heap and release() does not move it, so the address given to the handlers
    // below stays good after Create returns.
    View &s = *owned;
    s.options = options;

    s.content = webkit_user_content_manager_new();
    if (!webkit_user_content_manager_register_script_message_handler(s.content,
                                                                     options.channel.c_str())) {
        g_object_unref(s.content);
        // Cleared so that Destroy does not release the manager a second time.
        s.content = nullptr;
        return fail(error, "WebKit refused the message channel");
    }
    // The signal's detail limits it to this channel: for "marrowbeat" the name is
    // "script-message-received::marrowbeat".
    g_signal_connect(s.content, ("script-message-received::" + options.channel).c_str(),
                     G_CALLBACK(&View::OnMessage), &s);

    // The content manager can be given only at construction, hence g_object_new with the property.
    s.view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", s.content, nullptr));
    if (s.view == nullptr) {
        return fail(error, "WebKit could not make a web view");
    }
    // Turns the new widget's floating reference into one owned here, so the view outlives its
    // window's destruction until Destroy lets it go.
    g_object_ref_sink(s.view);
    WebKitSettings *settings = webkit_web_view_get_settings(s.view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_zoom_text_only(settings, FALSE);
    if (!options.userAgent.empty()) {
        webkit_settings_set_user_agent(settings, options.userAgent.c_str());
    }
    if (options.transparent) {
        GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(s.view, &clear);
    }
    g_signal_connect(s.view, "load-changed", G_CALLBACK(&View::OnLoadChanged), &s);
    g_signal_connect(s.view, "load-failed", G_CALLBACK(&View::OnLoadFailed), &s);
    g_signal_connect(s.view, "decide-policy", G_CALLBACK(&View::OnDecidePolicy), &s);
    g_signal_connect(s.view, "web-process-terminated", G_CALLBACK(&View::OnTerminated), &s);

    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(s.window);
    gtk_window_set_decorated(GTK_WINDOW(s.window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(s.window), TRUE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(s.window), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(s.window), TRUE);
    gtk_window_set_title(GTK_WINDOW(s.window), "Marrowbeat");
    gtk_window_set_default_size(GTK_WINDOW(s.window), 1280, 620);
    gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
    // Shows the child only; the window itself waits for SetVisible.
    gtk_widget_show(GTK_WIDGET(s.view));
    g_signal_connect(s.window, "delete-event", G_CALLBACK(&View::OnDelete), &s);
    gtk_widget_add_events(GTK_WIDGET(s.view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(s.view, "button-press-event", G_CALLBACK(&View::OnButton), &s);
    g_signal_connect(s.view, "button-release-event", G_CALLBACK(&View::OnButton), &s);
    g_signal_connect(s.window, "key-press-event", G_CALLBACK(&View::OnKey), &s);
    return owned.release();
}

void Pump();

// Takes a whole or half-made view, or null. Handlers go first, because stopping a load and
// destroying the window can emit signals, and those must not reach a View on its way out.
void Destroy(void *handle) {
    std::unique_ptr<View> owned(static_cast<View *>(handle));
    if (!owned) {
        return;
    }
    View &s = *owned;
    if (s.view != nullptr) {
        g_signal_handlers_disconnect_by_data(s.view, &s);
        webkit_web_view_stop_loading(s.view);
    }
    if (s.content != nullptr) {
        g_signal_handlers_disconnect_by_data(s.content, &s);
    }
    if (s.window != nullptr) {
        g_signal_handlers_disconnect_by_data(s.window, &s);
        // Destroying the window also destroys the web view inside it; the references held here
        // keep both objects in memory until they are released below.
        gtk_widget_destroy(s.window);
        g_object_unref(s.window);
    }
    if (s.view != nullptr) {
        g_object_unref(s.view);
    }
    if (s.content != nullptr) {
        g_object_unref(s.content);
    }
    owned.reset();
    // Let GTK finish tearing the window down.
    Pump();
}

// Handles pending GTK work without waiting for more. What is left after 500 rounds stays pending
// for the next call.
void Pump() {
    if (displayState != DisplayState::Open) {
        return;
    }
    // Bounded, so a page that keeps GTK busy cannot hold the game's frame.
    for (int i = 0; i < 500 && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

View &Of(void *handle) {
    return *static_cast<View *>(handle);
}

// Only starts the load; the outcome arrives as events while Pump runs.
void Load(void *handle, const std::string &url) {
    View &s = Of(handle);
    s.loadFailed = false;
    webkit_web_view_load_uri(s.view, url.c_str());
}

void SetVisible(void *handle, bool visible) {
    View &s = Of(handle);
    if (visible == s.visible) {
        return;
    }
    s.visible = visible;
    if (visible) {
        // SetFrame may have run while the window was hidden, so the stored position is applied
        // again before showing.
        gtk_window_move(GTK_WINDOW(s.window), s.frame.x, s.frame.y);
        gtk_widget_show(s.window);
        gtk_window_present(GTK_WINDOW(s.window));
        if (GdkWindow *gdk = gtk_widget_get_window(s.window)) {
            gdk_window_raise(gdk);
        }
    } else {
        // OnButton ignores a release while hidden, so a press kept here could pair with a later,
        // unrelated release and count as a click.
        s.pressed = false;
        gtk_widget_hide(s.window);
    }
}

bool Visible(void *handle) {
    return Of(handle).visible;
}

void SetFrame(void *handle, const ScreenRect &frame) {
    View &s = Of(handle);
    s.frame = frame;
    // GTK wants sizes of at least one pixel: a width of 0 or -5 becomes 1. The stored frame keeps
    // the given values.
    int w = frame.width > 1 ? frame.width : 1;
    int h = frame.height > 1 ? frame.height : 1;
    gtk_window_set_default_size(GTK_WINDOW(s.window), w, h);
    gtk_window_resize(GTK_WINDOW(s.window), w, h);
    gtk_window_move(GTK_WINDOW(s.window), frame.x, frame.y);
}

// Runs asynchronously with no callback, so neither the script's result nor its errors come back.
void RunScript(void *handle, const std::string &script) {
    webkit_web_view_evaluate_javascript(Of(handle).view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

std::vector<WebKitEvent> TakeEvents(void *handle) {
    return Of(handle).Take();
}

bool WindowOrigin(unsigned long xid, int &x, int &y) {
    if (displayState != DisplayState::Open) {
        return false;
    }
    GdkDisplay *display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return false;
    }
    // Kept for the one game window; made again if the game's window is another.
    static GdkWindow *game = nullptr;
    static unsigned long gameXid = 0;
    // A failed lookup leaves game null, so the next call tries again even for the same xid.
    if (game == nullptr || gameXid != xid) {
        if (game != nullptr) {
            g_object_unref(game);
        }
        game = gdk_x11_window_foreign_new_for_display(display, xid);
        gameXid = xid;
    }
    if (game == nullptr) {
        return false;
    }
    // Reached only with a window in hand; on the false returns x and y are left untouched.
    gdk_window_get_origin(game, &x, &y);
    return true;
}

} // namespace

} // namespace Engine::Platform

// Declared again with default visibility, so the symbol can be found in the .so even when the
// module is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) const Engine::Platform::WebKitModuleApi *
MarrowbeatWebKitModule();

extern "C" const Engine::Platform::WebKitModuleApi *MarrowbeatWebKitModule() {
    using namespace Engine::Platform;
    // Filled once, on the first call, and owned by the module. The version comes from the struct's
    // default, fixed when the module was compiled, which is what WebKitView compares with its own.
    static const WebKitModuleApi api = [] {
        WebKitModuleApi a;
        a.openDisplay = &OpenDisplay;
        a.create = &Create;
        a.destroy = &Destroy;
        a.pump = &Pump;
        a.load = &Load;
        a.setVisible = &SetVisible;
        a.visible = &Visible;
        a.setFrame = &SetFrame;
        a.runScript = &RunScript;
        a.takeEvents = &TakeEvents;
        a.windowOrigin = &WindowOrigin;
        return a;
    }();
    return &api;
}
