// Starts the window: locale settings read once, the window scaled to the screen and shown
// maximized behind its title panel.

#include "ui/main_window.h"
#include "userlocale/user_locale.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Varelto");
    QApplication::setApplicationDisplayName("Varelto");
    QApplication::setStyle("Windows");
    varelto::MainWindow form(varelto::userLocaleFormat());
    form.scaleToScreen();
    form.showMaximized();
    return QApplication::exec();
}
