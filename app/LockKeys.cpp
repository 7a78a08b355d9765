/*
 * Reads the on/off state of the three lock keys, with one QueryLockKeys chosen at compile time:
 * Windows, X11 or neither. Each call asks afresh and keeps nothing between calls.
 */
#include "app/LockKeys.h"

#include <QGuiApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(QUELBRIN_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace quelbrin {

#if defined(Q_OS_WIN)

LockKeyState QueryLockKeys() {
    LockKeyState state;
    state.bKnown = true;
    // The lowest bit of GetKeyState is the toggle; the highest tells whether the key is held down.
    state.bCapsLock = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    state.bNumLock = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
    state.bScrollLock = (::GetKeyState(VK_SCROLL) & 1) != 0;
    return state;
}

#elif defined(QUELBRIN_HAVE_X11)

namespace {

bool NamedIndicator(Display* pDisplay, const char* pszName) {
    // True asks only for an existing atom: a name the server has never seen gives None and reads
    // as off, and no atom is created.
    const Atom atom = XInternAtom(pDisplay, pszName, True);
    Bool bOn = False;
    if (atom == None || !XkbGetNamedIndicator(pDisplay, atom, nullptr, &bOn, nullptr, nullptr)) {
        return false;
    }
    return bOn == True;
}

}  // namespace

LockKeyState QueryLockKeys() {
    LockKeyState state;
    // Only the X11 platform plugin has an X server to ask; offscreen and Wayland do not tell.
    auto* pX11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                    : nullptr;
    Display* pDisplay = pX11 != nullptr ? pX11->display() : nullptr;
    // Without a display bKnown stays false, which sets "cannot tell" apart from "all off".
    if (pDisplay == nullptr) return state;
    state.bKnown = true;
    state.bCapsLock = NamedIndicator(pDisplay, "Caps Lock");
    state.bNumLock = NamedIndicator(pDisplay, "Num Lock");
    state.bScrollLock = NamedIndicator(pDisplay, "Scroll Lock");
    return state;
}

#else

LockKeyState QueryLockKeys() {
    return {};
}

#endif

}  // namespace quelbrin
