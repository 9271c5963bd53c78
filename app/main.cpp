// Starts the window: locale settings read once, the window scaled to the screen and shown
// maximized behind its title panel.

#include "ui/main_window.h"
#include "userlocale/user_locale.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Varelto");
    QApplication::setApplicationDisplayName("Varelto");
    QApplication::setStyle("Windows");
    // What the what-if pane remembers: ~/.config/Varelto/Varelto.conf.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Varelto", "Varelto");
    varelto::MainWindow form(varelto::userLocaleFormat(), &settings);
    form.scaleToScreen();
    form.showMaximized();
    return QApplication::exec();
}
