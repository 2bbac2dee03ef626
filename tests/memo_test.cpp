// Text fidelity of the text boxes and the window: what is typed or pasted
// comes out unchanged, with only the boxes' own line breaks turned into CR LF
// (or the platform's line break on the clipboard).
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "window_test_support.h"

namespace roz::testing {

using window::TMemo;

namespace {

// Non-breaking spaces (common in Czech typography), an emoji outside the
// basic plane, a flag of two code points, a pasted line separator, a tab, an
// en dash and a line break: no rule and no case change touches any of them.
const QString kUntouchable = QStringLiteral("\u00A0😀 1\u00A02\r\n3\u20284\t🇨🇿 – 12:30\u00A0");

void SelectAll(TMemo* memo) {
    QTextCursor cursor = memo->textCursor();
    cursor.select(QTextCursor::Document);
    memo->setTextCursor(cursor);
}

// The text as the clipboard holds it: the platform's line breaks.
QString OnClipboard(QString text) {
    return text.replace(QStringLiteral("\r\n"), window::PlatformLineBreak());
}

}  // namespace

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void normaliseLineBreaks_data();
    void normaliseLineBreaks();
    void setTextThenText_data();
    void setTextThenText();
    void typedTextReadsWithCrLf();
    void shiftEnterStartsANewLine();
    void selectionCopy_data();
    void selectionCopy();
    void capacityRefusesAndKeepsText();
    void untouchableTextSurvivesRunMoveAndCopy_data();
    void untouchableTextSurvivesRunMoveAndCopy();
};

void MemoTest::normaliseLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("CR LF stays") << "a\r\nb"
                                 << "a\r\nb";
    QTest::newRow("lone LF") << "a\nb"
                             << "a\r\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\r\nb";
    QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                         << "a\r\n\r\nb";
    QTest::newRow("CR CR LF") << "\r\r\n"
                              << "\r\n\r\n";
    QTest::newRow("trailing LF") << "a\n"
                                 << "a\r\n";
    QTest::newRow("separators are not line breaks here") << "a\u2028b\u2029c"
                                                         << "a\u2028b\u2029c";
    QTest::newRow("empty") << ""
                           << "";
}

void MemoTest::normaliseLineBreaks() {
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(window::NormaliseLineBreaks(text), normalised);
}

void MemoTest::setTextThenText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    QTest::newRow("non-breaking spaces kept") << "a\u00A0b\u00A0"
                                              << "a\u00A0b\u00A0";
    QTest::newRow("emoji kept") << "😀🇨🇿"
                                << "😀🇨🇿";
    QTest::newRow("line separator kept as a character") << "a\u2028b"
                                                        << "a\u2028b";
    QTest::newRow("CR LF lines") << "a\r\nb\r\n"
                                 << "a\r\nb\r\n";
    QTest::newRow("empty lines") << "\r\n\r\na"
                                 << "\r\n\r\na";
    QTest::newRow("lone LF becomes a box line break") << "a\nb"
                                                      << "a\r\nb";
    QTest::newRow("everything at once") << kUntouchable << kUntouchable;
}

void MemoTest::setTextThenText() {
    QFETCH(QString, text);
    QFETCH(QString, read);
    TMemo memo(nullptr);
    memo.SetText(text);
    QCOMPARE(memo.Text(), read);
    QCOMPARE(memo.document()->blockCount(), read.count(QStringLiteral("\r\n")) + 1);
}

void MemoTest::typedTextReadsWithCrLf() {
    auto w = ShownWindow();
    w->Memo1->setFocus();
    TypeText(w->Memo1, QStringLiteral("Žluťoučký kůň\u00A0úpěl"));
    QTest::keyClick(w->Memo1, Qt::Key_Return);
    QCOMPARE(w->Memo1->Text(), QStringLiteral("Žluťoučký kůň\u00A0úpěl\r\n"));
    // A long line that only wraps on screen has no break in the text.
    const QString longLine = QString(60, u'w') + QStringLiteral(" ") + QString(60, u'v');
    w->Memo1->SetText(longLine);
    QVERIFY(w->Memo1->document()->firstBlock().layout()->lineCount() > 1);
    QCOMPARE(w->Memo1->Text(), longLine);
}

void MemoTest::shiftEnterStartsANewLine() {
    auto w = ShownWindow();
    w->Memo1->setFocus();
    QTest::keyClicks(w->Memo1, "a");
    QTest::keyClick(w->Memo1, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w->Memo1, "b");
    QCOMPARE(w->Memo1->Text(), QStringLiteral("a\r\nb"));
}

void MemoTest::selectionCopy_data() {
    QTest::addColumn<int>("how");  // 0 copy button, 1 Ctrl+C in the box
    QTest::addColumn<bool>("result");
    QTest::newRow("source box, Zkopíruj zdroj") << 0 << false;
    QTest::newRow("result box, Zkopíruj výsledek") << 0 << true;
    QTest::newRow("source box, Ctrl+C") << 1 << false;
    QTest::newRow("result box (read-only), Ctrl+C") << 1 << true;
}

void MemoTest::selectionCopy() {
    QFETCH(int, how);
    QFETCH(bool, result);
    auto w = ShownWindow();
    TMemo* memo = result ? w->Memo2 : w->Memo1;
    memo->SetText(QStringLiteral("x\u00A0a\r\nb😀\r\nc"));
    // Select from after "x" to after the emoji: two lines with a break between.
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    QApplication::clipboard()->clear();
    if (how == 0) {
        Click(result ? w->Button3 : w->Button2);
    } else {
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    }
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("\u00A0a") + window::PlatformLineBreak() + QStringLiteral("b😀"));
}

void MemoTest::capacityRefusesAndKeepsText() {
    TMemo memo(nullptr);
    memo.SetCapacity(3);
    memo.SetText(QStringLiteral("😀😀😀"));  // three characters, six UTF-16 units
    QCOMPARE(memo.Text(), QStringLiteral("😀😀😀"));
    QVERIFY_THROWS_EXCEPTION(window::TTextCapacityError, memo.SetText(QStringLiteral("abcd")));
    QCOMPARE(memo.Text(), QStringLiteral("😀😀😀"));
    QCOMPARE(window::CharacterCount(QStringLiteral("a\r\n😀")), 4);
}

void MemoTest::untouchableTextSurvivesRunMoveAndCopy_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("forward, rules and alternating case on") << 0;
    QTest::newRow("reverse, rules and lower-casing on") << 1;
}

void MemoTest::untouchableTextSurvivesRunMoveAndCopy() {
    QFETCH(int, tab);
    auto w = ShownWindow();
    Click(w->CheckBox3);  // no smiley
    Click(w->CheckBox4);  // no babble
    ClickTab(*w, tab);
    // The user pastes the text (with the platform's line breaks).
    w->Memo1->setFocus();
    Paste(w->Memo1, OnClipboard(kUntouchable));
    QCOMPARE(w->Memo1->Text(), kUntouchable);

    Click(w->btnpreloz);
    QCOMPARE(w->Memo2->Text(), kUntouchable);

    w->Memo1->clear();
    Click(w->Button4);
    QCOMPARE(w->Memo1->Text(), kUntouchable);

    SelectAll(w->Memo2);
    Click(w->Button3);
    QCOMPARE(QApplication::clipboard()->text(), OnClipboard(kUntouchable));
    QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
}

}  // namespace roz::testing

QTEST_MAIN(roz::testing::MemoTest)
#include "memo_test.moc"
