/*
 * Reads the server time out of the raw X event inside an SDL window-system event and tells key and
 * button events from the rest.
 */
#include "engine/platform/X11EventTime.h"

#include <SDL_syswm.h>

namespace Engine::Platform {

bool X11EventTime(const SDL_Event &sdl, uint32_t &serverMs, bool &input) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (sdl.type != SDL_SYSWMEVENT || sdl.syswm.msg == nullptr ||
        sdl.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent &x = sdl.syswm.msg->msg.x11.event;
    Time time = CurrentTime;
    // Written before the time is known, so a false return may still have changed input; serverMs
    // changes only on true.
    input = false;
    switch (x.type) {
    case KeyPress:
    case KeyRelease:
        time = x.xkey.time;
        input = true;
        break;
    case ButtonPress:
    case ButtonRelease:
        time = x.xbutton.time;
        input = true;
        break;
    case MotionNotify:
        time = x.xmotion.time;
        break;
    case EnterNotify:
    case LeaveNotify:
        time = x.xcrossing.time;
        break;
    case PropertyNotify:
        time = x.xproperty.time;
        break;
    default:
        break;
    }
    // CurrentTime is X's zero, so it doubles here as "no time found".
    if (time == CurrentTime)
        return false;
    serverMs = static_cast<uint32_t>(time);
    return true;
#else
    (void)sdl;
    (void)serverMs;
    (void)input;
    return false;
#endif
}

} // namespace Engine::Platform
