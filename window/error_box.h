// The error box: how an error that ends a handler reaches the user.
//
// Every handler that Qt calls runs inside Guarded(). An exception that leaves
// the handler ends it there and is shown in a message box titled with the
// application title; the window then goes on. Nothing is thrown across the Qt
// event loop.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace roz::window {

// The application's title: "(Ri)rozedazoz". Message boxes carry it; the window's
// own caption, "(Ri)Rozedazoz", differs in the case of the R.
QString ApplicationTitle();

// The text shown for an error message: a full stop is appended when the last
// character's code is above that of the full stop:
//   ErrorBoxText("Division by zero") == "Division by zero."
//   ErrorBoxText("Hotovo!") == "Hotovo!"   (also for ".", "," and " ")
QString ErrorBoxText(const QString& message);

// Receives the text of every error box instead of the box itself. Tests install
// one so that no modal box blocks them; an empty reporter restores the box.
using ErrorReporter = std::function<void(const QString& text)>;

// Installs `reporter` and returns the one it replaces.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

// Shows ErrorBoxText(message): a modal critical box with one OK button, or the
// installed reporter.
void ShowError(const QString& message);

// Runs `handler`; an exception that leaves it is shown by ShowError and goes no
// further. Connections wrap their handlers in it:
//   Guarded([&] { btnprelozClick(); });
template <class Handler>
void Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
}

}  // namespace roz::window
