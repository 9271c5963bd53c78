// The yardstick for the window's start-up: the least a Qt Widgets program does to show
// something, a maximized QLabel window with one line of text in its top left corner (where
// startwatch --probe 0,0,64 sees it paint).

#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Varelto"));
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With no window manager (a bare X server) nothing maximizes the window: give it the size
    // that maximizing gives, so that both windows fill and paint the same area.
    label.resize(label.screen()->availableGeometry().size());
    label.showMaximized();
    return QApplication::exec();
}
