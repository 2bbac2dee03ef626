/*
 * ShowError completes the message's punctuation, then hands it to the installed reporter or, if
 * that is empty, to a modal box that blocks until closed.
 */
#include "window/error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace roz::window {

namespace {

ErrorReporter& InstalledReporter() {
    // Starts empty, which selects the message box.
    static ErrorReporter reporter;
    return reporter;
}

}  // namespace

QString ApplicationTitle() { return QStringLiteral("(Ri)rozedazoz"); }

QString ErrorBoxText(const QString& message) {
    // Compares character codes: "o" (111) is above "." (46) and gets a stop, "!" (33) does not.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + u'.';
    return message;
}

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    return std::exchange(InstalledReporter(), std::move(reporter));
}

void ShowError(const QString& message) {
    const QString text = ErrorBoxText(message);
    if (const ErrorReporter& reporter = InstalledReporter()) {
        reporter(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace roz::window
