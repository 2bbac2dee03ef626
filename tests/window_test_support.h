// SPDX-License-Identifier: MIT
// Shared helpers for the window tests: a shown window, user-like input and
// collectors for error boxes and beeps.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>
#include <memory>

#include "window/UHlavni.h"
#include "window/error_box.h"
#include "window/spin_edit.h"

namespace roz::testing {

using window::TCheckBox;
using window::TCheckBoxState;
using window::TFrmHlavni;

// Waits for a condition while the event loop runs, then checks it, as
// QTRY_COMPARE and QTRY_VERIFY do (Qt 6.8 writes those with a narrowing from
// long to int that GCC 14 reports under -Wconversion):
//   ROZ_TRY_COMPARE(window->Memo2->Text(), expected, 5000);
#define ROZ_TRY_COMPARE(actual, expected, ms)                                             \
    do {                                                                                  \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }, (ms))); \
        QCOMPARE(actual, expected);                                                       \
    } while (false)
#define ROZ_TRY_VERIFY(condition, ms)                                                           \
    do {                                                                                        \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, (ms))); \
        QVERIFY(condition);                                                                     \
    } while (false)

// A fresh main window, shown and active, with a fixed generator.
inline std::unique_ptr<TFrmHlavni> ShownWindow(std::uint32_t seed = 7) {
    auto window = std::make_unique<TFrmHlavni>();
    window->generator() = Generator::Fixed(seed);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("window did not become active");
    return window;
}

// A left click in the middle of a widget.
inline void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

inline void ClickTab(TFrmHlavni& window, int index) {
    QTabBar* strip = window.tabs->Strip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(index).center());
}

inline void ClickTimes(QWidget* widget, int times) {
    for (int i = 0; i < times; ++i) Click(widget);
}

// Types `text` as key presses, one character (code point) per key, as a
// keyboard layout would send them; works for characters QTest::keyClicks
// cannot send (ě, ř, non-breaking space).
inline void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype size = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, size);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        i += size - 1;
    }
}

// A fresh window on tab `tab` with `source` typed into the source box, which
// has the focus.
inline std::unique_ptr<TFrmHlavni> WindowWithSource(const QString& source, int tab = 0) {
    auto window = ShownWindow();
    if (tab != 0) ClickTab(*window, tab);
    Click(window->Memo1);
    TypeText(window->Memo1, source);
    return window;
}

// Puts `text` on the clipboard and presses Ctrl+V in `widget`.
inline void Paste(QWidget* widget, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// Collects the texts of error boxes while it lives; no modal box appears.
class ErrorBoxes {
public:
    ErrorBoxes()
        : previous_(window::SetErrorReporter([this](const QString& text) { texts_ << text; })) {}
    ~ErrorBoxes() { window::SetErrorReporter(previous_); }
    ErrorBoxes(const ErrorBoxes&) = delete;
    ErrorBoxes& operator=(const ErrorBoxes&) = delete;

    const QStringList& Texts() const { return texts_; }

private:
    QStringList texts_;
    window::ErrorReporter previous_;
};

// Counts refused keys while it lives; no sound.
class Beeps {
public:
    Beeps() : previous_(window::TSpinEdit::SetBeeper([this] { ++count_; })) {}
    ~Beeps() { window::TSpinEdit::SetBeeper(previous_); }
    Beeps(const Beeps&) = delete;
    Beeps& operator=(const Beeps&) = delete;

    int Count() const { return count_; }

private:
    int count_ = 0;
    window::TSpinEdit::Beeper previous_;
};

}  // namespace roz::testing
