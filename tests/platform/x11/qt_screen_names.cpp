// Prints the name and geometry of every QScreen, one per line, as Qt's xcb platform sees them.
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    for (const QScreen* screen : application.screens()) {
        const QRect geometry = screen->geometry();
        out << screen->name() << ' ' << geometry.x() << ' ' << geometry.y() << ' ' << geometry.width() << ' '
            << geometry.height() << '\n';
    }
    return 0;
}
