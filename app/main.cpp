// Starts the window: the command line read (it takes no arguments), locale settings read once,
// the window scaled to the screen and shown maximized behind its title panel.

#include "app/desktop_services.h"
#include "ui/command_line.h"
#include "ui/controls.h"
#include "ui/first_frame.h"
#include "ui/main_window.h"
#include "userlocale/user_locale.h"
#include "varelto_version.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>

#include <memory>

int main(int argc, char* argv[]) {
    if (const auto done = varelto::readCommandLine(argc, argv, VARELTO_VERSION)) {
        std::fputs(done->out.c_str(), stdout);
        std::fputs(done->err.c_str(), stderr);
        return done->status;
    }
    // The toolkit sees the program's name only: none of its options reach the window.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName("Varelto");
    QApplication::setApplicationDisplayName("Varelto");
    // Wayland matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VARELTO_APP_ID));
    QApplication::setStyle("Windows");
    // What the what-if pane remembers: ~/.config/Varelto/Varelto.conf.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Varelto", "Varelto");
    // The first frame shows the title panel alone: the labels beneath it are measured (their
    // fonts loaded) only once that frame is on screen, before the first input is handled.
    auto fits = std::make_unique<varelto::FitHold>();
    varelto::MainWindow form(varelto::userLocaleFormat(), varelto::desktopServices(&settings));
    form.scaleToScreen();
    fits->fitWithin(form.findChild<QWidget*>(varelto::nameOf(varelto::Control::titlePanel)));
    form.showMaximized();
    // The keyboard's from the start: without a window manager to give it the input focus, the
    // window would get keys only as the pointer happens to lie (and draw no focus at all).
    form.activateWindow();
    varelto::runAfterFirstFrame(form, [&fits] { fits.reset(); });
    return QApplication::exec();
}
