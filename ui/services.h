#pragma once
// What the window takes from the world outside it, handed in when it is built: the case file,
// today's date, the error box, the printer and its dialog, and what the what-if pane
// remembers between runs and the files it exports to and imports from. The window reads no
// clock and no locale of its own: the program hands in the desktop's (app/desktop_services.h);
// tests pass their own (a temporary case file, a fixed date, a recorder for errors, a dialog
// that answers at once).

#include "model/format.h"

#include <QString>

#include <functional>
#include <string>

class QPrinter;
class QSettings;
class QWidget;

namespace varelto {

struct WindowServices {
    std::string caseFile;                // the case file, shared with the what-if pane
    std::function<CalendarDate()> today; // the date shown above the inputs
    // Shows an error (its text with the full stop) over the window; returns when dismissed.
    std::function<void(QWidget& window, const QString& text)> showError;
    // Checked before the dialog: without a default printer a QPrinter quietly writes a PDF.
    std::function<bool()> hasDefaultPrinter;
    // The print dialog over the window: true when the user confirms.
    std::function<bool(QWidget& window, QPrinter& printer)> runPrintDialog;
    QSettings* settings = nullptr; // what the what-if pane remembers; null remembers nothing
    // The what-if pane's Export and Import file dialogs: the chosen path, empty to cancel.
    std::function<QString(QWidget& parent)> chooseExportFile;
    std::function<QString(QWidget& parent)> chooseImportFile;
};

} // namespace varelto
