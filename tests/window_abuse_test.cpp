// SPDX-License-Identifier: MIT
// The window under abuse, through its real widgets: texts far beyond the
// result box's capacity, half a megabyte of emoji, binary junk, texts of
// line breaks only, M = 0 and spin edits holding pasted letters or numbers
// beyond 32 bits. Each row shows the result or the error box it should, and
// afterwards the window still runs an ordinary text.
#include <QClipboard>
#include <QTest>

#include "engine/transform.h"
#include "window/memo.h"
#include "window_test_support.h"

namespace roz::testing {

namespace {

constexpr std::uint32_t kSeed = 3;

// The result box's text for `source` as the engine gives it with the
// window's settings and generator seed: line breaks normalised to CR LF.
QString EngineResult(const TFrmHlavni& w, const QString& source) {
    const roz::TransformSettings settings = w.Settings();
    const std::string text = source.toStdString();
    std::string result;
    if (w.tabs->TabIndex() == 0) {
        auto generator = roz::Generator::Fixed(kSeed);
        result = roz::MangleText(text, settings, w.Vocabulary(), generator);
    } else {
        result = roz::RestoreText(text, settings, w.Vocabulary());
    }
    return window::NormaliseLineBreaks(QString::fromStdString(result));
}

// Replaces the whole text of a box or spin edit as a user would: select all,
// then paste from the clipboard.
void PasteOver(QWidget* widget, const QString& text) {
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    Paste(widget, text);
}

// `piece` repeated until the text has at least `characters` characters.
QString Repeated(const QString& piece, qsizetype characters) {
    const qsizetype times =
        (characters + window::CharacterCount(piece) - 1) / window::CharacterCount(piece);
    return piece.repeated(times);
}

}  // namespace

class WindowAbuseTest : public QObject {
    Q_OBJECT

private slots:
    void abuse_data();
    void abuse();
};

void WindowAbuseTest::abuse_data() {
    QTest::addColumn<QString>("source");  // pasted into the source box
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("randomCase");  // CheckBox1 checked: the random-case row counts
    QTest::addColumn<QString>("range");    // pasted into SpinEdit1 when not null
    QTest::addColumn<QString>("modulus");  // pasted into SpinEdit2 when not null
    QTest::addColumn<int>("rangeValue");   // what the window reads from them
    QTest::addColumn<int>("modulusValue");
    QTest::addColumn<QString>("error");  // the error box's text; empty: the engine's result

    const qsizetype capacity = TFrmHlavni::kResultCapacity;
    const QString line = QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy, kvák!\n");
    const QString overCapacity = QStringLiteral("Text exceeds memo capacity.");
    const QString division = QStringLiteral("Division by zero.");

    QTest::newRow("three times the capacity, forward")
        << Repeated(line, 3 * capacity) << 0 << false << QString() << QString() << 4 << 2
        << overCapacity;
    QTest::newRow("three times the capacity, reverse")
        << Repeated(line, 3 * capacity) << 1 << false << QString() << QString() << 4 << 2
        << overCapacity;
    QTest::newRow("capacity and more in one line without breaks")
        << Repeated(QStringLiteral("kvak "), capacity + 1) << 1 << false << QString() << QString()
        << 4 << 2 << overCapacity;
    QTest::newRow("half a megabyte of emoji in one line")
        << Repeated(QStringLiteral("😀🎉👍🏽"), 128 * 1024) << 0 << false << QString()
        << QString() << 4 << 2 << QString();
    QTest::newRow("binary junk: control characters and stray replacement characters")
        << QStringLiteral("a\u0001\u0002\u001b[0m\u007f\ufffd\ufeff\u200b\tb\u00a0c") << 0 << false
        << QString() << QString() << 4 << 2 << QString();
    QTest::newRow("NUL characters")
        << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("kv") + QChar(u'\0') << 0 << false
        << QString() << QString() << 4 << 2 << QString();
    QTest::newRow("only line breaks, forward")
        << QStringLiteral("\n\n\n") << 0 << false << QString() << QString() << 4 << 2 << QString();
    QTest::newRow("only line breaks, reverse")
        << QStringLiteral("\n\n\n") << 1 << false << QString() << QString() << 4 << 2 << QString();
    QTest::newRow("only line breaks with random case and M = 0")
        << QStringLiteral("\n") << 0 << true << QString() << QStringLiteral("0") << 4 << 0
        << division;
    QTest::newRow("M = 0 typed as 0") << QStringLiteral("Ahoj světe!") << 0 << true << QString()
                                      << QStringLiteral("0") << 4 << 0 << division;
    QTest::newRow("M holding pasted letters reads 0")
        << QStringLiteral("Ahoj světe!") << 0 << true << QString() << QStringLiteral("dva") << 4
        << 0 << division;
    QTest::newRow("M holding 99999999999 reads 0")
        << QStringLiteral("Ahoj světe!") << 0 << true << QString() << QStringLiteral("99999999999")
        << 4 << 0 << division;
    QTest::newRow("N holding pasted letters reads 0: every draw is 0")
        << QStringLiteral("Ahoj světe!") << 0 << true << QStringLiteral("čtyři") << QString() << 0
        << 2 << QString();
    QTest::newRow("N holding 99999999999 reads 0")
        << QStringLiteral("Ahoj světe!") << 0 << true << QStringLiteral("99999999999") << QString()
        << 0 << 2 << QString();
    QTest::newRow("N and M at the ends of the 32-bit range")
        << QStringLiteral("Ahoj světe!") << 0 << true << QStringLiteral("-2147483648")
        << QStringLiteral("2147483647") << INT32_MIN << INT32_MAX << QString();
    QTest::newRow("M = 0 is not read on the reverse tab")
        << QStringLiteral("Shkola ye hustaaa") << 1 << true << QString() << QStringLiteral("0") << 4
        << 0 << QString();
}

void WindowAbuseTest::abuse() {
    QFETCH(QString, source);
    QFETCH(int, tab);
    QFETCH(bool, randomCase);
    QFETCH(QString, range);
    QFETCH(QString, modulus);
    QFETCH(int, rangeValue);
    QFETCH(int, modulusValue);
    QFETCH(QString, error);

    auto w = ShownWindow(kSeed);
    // A result the failing rows must leave alone.
    w->Memo1->SetText(QStringLiteral("Nazdar"));
    Click(w->btnpreloz);
    const QString earlier = w->Memo2->Text();
    QVERIFY(!earlier.isEmpty());

    if (randomCase) Click(w->CheckBox1);  // grayed -> checked: the random-case row is enabled
    if (!range.isNull()) PasteOver(w->SpinEdit1, range);
    if (!modulus.isNull()) PasteOver(w->SpinEdit2, modulus);
    if (tab == 1) ClickTab(*w, 1);
    PasteOver(w->Memo1, source);
    const QString sent = w->Memo1->Text();
    QCOMPARE(sent, window::NormaliseLineBreaks(source));  // pasted as it was
    QCOMPARE(w->Settings().RandomRange, rangeValue);
    QCOMPARE(w->Settings().CaseModulus, modulusValue);
    const QString expected = error.isEmpty() ? EngineResult(*w, sent) : QString();

    ErrorBoxes errors;
    Click(w->btnpreloz);
    if (error.isEmpty()) {
        QVERIFY2(errors.Texts().isEmpty(), qPrintable(errors.Texts().join(u'\n')));
        QCOMPARE(w->Memo2->Text(), expected);
    } else {
        QCOMPARE(errors.Texts(), QStringList{error});
        QCOMPARE(w->Memo2->Text(), earlier);
    }
    QCOMPARE(w->Memo1->Text(), sent);  // a run never changes the source

    // The window goes on: ordinary options and text give an ordinary result.
    w->SpinEdit1->SetText(QStringLiteral("4"));
    w->SpinEdit2->SetText(QStringLiteral("2"));
    ClickTab(*w, 0);
    PasteOver(w->Memo1, QStringLiteral("Ahoj světe!"));
    const QString ordinary = EngineResult(*w, QStringLiteral("Ahoj světe!"));
    Click(w->btnpreloz);
    QCOMPARE(w->Memo2->Text(), ordinary);
    QCOMPARE(errors.Texts().size(), error.isEmpty() ? 0 : 1);
    Click(w->Button1);
    QVERIFY(w->Memo1->Text().isEmpty() && w->Memo2->Text().isEmpty());
}

}  // namespace roz::testing

QTEST_MAIN(roz::testing::WindowAbuseTest)
#include "window_abuse_test.moc"
