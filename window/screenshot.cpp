// Renders the main window, with a sample text run through it, to a PNG file:
//   QT_QPA_PLATFORM=offscreen rozedazoz_screenshot docs/screenshot.png
// scripts/screenshot.sh builds it and remakes the README's picture.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "window/UHlavni.h"
#include "window/error_box.h"
#include "window/icon.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: rozedazoz_screenshot FILE.png\n", stderr);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("rozedazoz"));
    QApplication::setWindowIcon(roz::window::ApplicationIcon());

    roz::window::TFrmHlavni window;
    window.generator() = roz::Generator::Fixed(2009);
    window.Memo1->SetText(QStringLiteral("Ahoj světe! Jak se máš? Dneska je krásný den."));
    window.btnpreloz->click();
    window.show();
    QApplication::processEvents();

    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "rozedazoz_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d, font %s %d px\n", argv[1], window.width(), window.height(),
                qPrintable(window.font().family()), window.font().pixelSize());
    return 0;
}
