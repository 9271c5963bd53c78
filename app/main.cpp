// Starts the window: locale settings read once, the window scaled to the screen and shown
// maximized behind its title panel.

#include "ui/controls.h"
#include "ui/first_frame.h"
#include "ui/main_window.h"
#include "userlocale/user_locale.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Varelto");
    QApplication::setApplicationDisplayName("Varelto");
    QApplication::setStyle("Windows");
    // The first frame shows the title panel alone: the labels beneath it are measured (their
    // fonts loaded) only once that frame is on screen, before the first input is handled.
    auto fits = std::make_unique<varelto::FitHold>();
    varelto::MainWindow form(varelto::userLocaleFormat());
    form.scaleToScreen();
    fits->fitWithin(form.findChild<QWidget*>("openPanel"));
    form.showMaximized();
    varelto::runAfterFirstFrame(form, [&fits] { fits.reset(); });
    return QApplication::exec();
}
