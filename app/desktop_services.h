#pragma once
// The window's services on a desktop: "varelto.dat" in the working folder, the local date, a
// modal error box, the system's default printer and print dialog, the file dialogs of the
// what-if pane. The program hands them to the window; tests hand in their own.

#include "ui/services.h"

class QSettings;

namespace varelto {

// settings: what the what-if pane remembers between runs (null remembers nothing).
WindowServices desktopServices(QSettings* settings);

} // namespace varelto
