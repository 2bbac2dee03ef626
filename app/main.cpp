// Start-up: the application object and its title, the main window FrmHlavni,
// the event loop. The program takes no command-line arguments.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/UHlavni.h"
#include "app/icon.h"

namespace {

// On a desktop without a display server Qt would abort with a long backtrace;
// say what to do instead.
bool NoDisplay() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return false;
#else
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    return unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM");
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    if (NoDisplay()) {
        std::fputs(
            "rozedazoz: no display (DISPLAY and WAYLAND_DISPLAY are unset); use kudrnej to "
            "rewrite text on the command line, or set QT_QPA_PLATFORM=offscreen.\n",
            stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // The application's title, "(Ri)rozedazoz", heads every message box and
    // names the program on the desktop through its desktop entry, which the
    // desktop finds by the file name and the X11 class "rozedazoz". It is not
    // Qt's display name: Qt would append that to the caption in the title bar,
    // which reads "(Ri)Rozedazoz" alone.
    QApplication::setApplicationName(QStringLiteral("rozedazoz"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("rozedazoz"));
    QApplication::setWindowIcon(roz::app::ApplicationIcon());

    roz::app::TFrmHlavni FrmHlavni;
    FrmHlavni.show();
    return QApplication::exec();
}
