// Start-up: --help and --version, the application object and its title, the
// main window FrmHlavni, the event loop. Other arguments are Qt's.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "version.h"
#include "window/UHlavni.h"
#include "window/command_line.h"
#include "window/icon.h"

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

// Writes `text` on standard output; false when it could not be written.
bool Print(const std::string& text) {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    switch (roz::window::ReadCommandLine(args)) {
        case roz::window::TStartAction::Help:
            return Print(roz::window::HelpText()) ? 0 : 1;
        case roz::window::TStartAction::Version:
            return Print(roz::window::VersionText()) ? 0 : 1;
        case roz::window::TStartAction::Window:
            break;
    }
    if (NoDisplay()) {
        std::fputs(roz::window::NoDisplayText().c_str(), stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // The application's title, "(Ri)rozedazoz", heads every message box and
    // names the program on the desktop through its desktop entry, which the
    // desktop finds by the file name and the X11 class "rozedazoz". It is not
    // Qt's display name: Qt would append that to the caption in the title bar,
    // which reads "(Ri)Rozedazoz" alone.
    QApplication::setApplicationName(QStringLiteral("rozedazoz"));
    QApplication::setApplicationVersion(QString::fromUtf8(std::string(roz::kVersion)));
    QGuiApplication::setDesktopFileName(QStringLiteral("rozedazoz"));
    QApplication::setWindowIcon(roz::window::ApplicationIcon());

    roz::window::TFrmHlavni FrmHlavni;
    FrmHlavni.show();
    return QApplication::exec();
}
