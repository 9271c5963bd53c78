#pragma once
// Work that may wait until the window is on screen, but not until the user acts.

#include <functional>

class QWidget;

namespace varelto {

// Runs work once: right after the window's first frame has been painted and handed to the
// screen, and in any case before the program handles its first input event (a key, a click,
// a pointer move), whichever comes first. Call it once the window is shown.
void runAfterFirstFrame(QWidget& window, std::function<void()> work);

} // namespace varelto
