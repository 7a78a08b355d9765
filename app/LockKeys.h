#pragma once

namespace quelbrin {

// The toggles of the three lock keys, as the status bar's indicators show them.
struct LockKeyState {
    bool bKnown = false;  // false where the platform does not tell: the indicators stay empty
    bool bCapsLock = false;
    bool bNumLock = false;
    bool bScrollLock = false;
};

LockKeyState QueryLockKeys();

}  // namespace quelbrin
