// SPDX-License-Identifier: MIT
// The window's handlers driven through the real widgets: direction switch,
// case box, runs, errors, clear, move and copy.
#include <QClipboard>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "engine/transform.h"
#include "window/command_line.h"
#include "window_test_support.h"

namespace roz::testing {

namespace {

// Clicks from the start state (grayed) to reach each state on tab 0.
int ClicksTo(TCheckBoxState state) {
    // The counts hold only for a fresh window, before any other click on the box. Unchecked breaks
    // out to the shared return of 2, so every path returns a value.
    switch (state) {
        case TCheckBoxState::Grayed:
            return 0;
        case TCheckBoxState::Checked:
            return 1;
        case TCheckBoxState::Unchecked:
            break;
    }
    return 2;
}

// SpinEdit1 stands for the whole row and its state is what the caller gets. A control that
// disagrees with it is only logged as a warning, which does not by itself fail the test.
bool RandomCaseRowEnabled(const TFrmHlavni& w) {
    const bool enabled = w.SpinEdit1->isEnabled();
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{w.Label1, w.Label2, w.Label3, w.SpinEdit2}) {
        if (control->isEnabled() != enabled) qWarning("random-case row only partly enabled");
    }
    return enabled;
}

// Forward settings with every random part off: the rules alone act.
void TurnRandomOptionsOff(TFrmHlavni& w) {
    ClickTimes(w.CheckBox1, 2);  // grayed -> checked -> unchecked
    // These two boxes start ticked, so one click clears each. That makes the helper fit only for a
    // fresh window still on tab 0: on tab 1 both are disabled and would take no click. CheckBox2
    // keeps its tick, so character replacement stays on.
    Click(w.CheckBox3);
    Click(w.CheckBox4);
}

// textCursor() hands out a copy, so the selection shows in the box only once the cursor is set
// back.
void SelectAll(window::TMemo* memo) {
    QTextCursor cursor = memo->textCursor();
    cursor.select(QTextCursor::Document);
    memo->setTextCursor(cursor);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for its namesake, which then runs once per row. The class has no fields: the tests build their
// own widgets, so none relies on what an earlier one left in a window.
class WindowBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    void tabVisit_data();
    void tabVisit();
    void caseBoxClickCycle_data();
    void caseBoxClickCycle();
    void switchingDirectionRelabelsAndDisables();
    void selectingTheCurrentTabChangesNothing();
    void settingsFromControls();
    void forwardAndReverseRunWithRandomOptionsOff();
    void newcomerRoundTrip();
    void emptySourceLeavesResultAlone();
    void equalResultLeavesBoxAlone();
    void divisionErrorKeepsResult();
    void resultCapacity_data();
    void resultCapacity();
    void clearMoveAndCopy();
    void undoAfterClearOrMove_data();
    void undoAfterClearOrMove();
    void buttonKeys_data();
    void buttonKeys();
    void copyWithoutSelectionKeepsClipboard();
    void checkBoxSetterRunsHandlerBeforeReturning();
    void checkBoxClickErrorIsShown();
    void errorBoxText_data();
    void errorBoxText();
    void errorBoxIsCriticalWithOneOkButton();
    void commandLine_data();
    void commandLine();
};

// The rule behind the rows: tab 1 has no grayed state, so grayed shows there as checked. On the
// way back an unchecked box stays unchecked, while a checked one becomes grayed if it was grayed
// before the visit and checked otherwise. For example grayed, shown checked, clicked twice
// (unchecked, checked) comes back grayed. The random-case row is enabled only when the box comes
// back checked.
void WindowBehaviourTest::tabVisit_data() {
    QTest::addColumn<TCheckBoxState>("before");
    QTest::addColumn<TCheckBoxState>("shown");
    QTest::addColumn<int>("clicksOnTab1");
    QTest::addColumn<TCheckBoxState>("back");
    QTest::addColumn<bool>("rowEnabled");
    using S = TCheckBoxState;
    QTest::newRow("grayed, untouched: grayed again")
        << S::Grayed << S::Checked << 0 << S::Grayed << false;
    QTest::newRow("grayed, unchecked on tab 1: unchecked")
        << S::Grayed << S::Checked << 1 << S::Unchecked << false;
    QTest::newRow("grayed, unchecked and checked again: grayed")
        << S::Grayed << S::Checked << 2 << S::Grayed << false;
    QTest::newRow("checked, untouched: checked")
        << S::Checked << S::Checked << 0 << S::Checked << true;
    QTest::newRow("checked, unchecked on tab 1: unchecked")
        << S::Checked << S::Checked << 1 << S::Unchecked << false;
    QTest::newRow("unchecked, checked on tab 1: checked")
        << S::Unchecked << S::Unchecked << 1 << S::Checked << true;
    QTest::newRow("unchecked, untouched: unchecked")
        << S::Unchecked << S::Unchecked << 0 << S::Unchecked << false;
}

void WindowBehaviourTest::tabVisit() {
    QFETCH(TCheckBoxState, before);
    QFETCH(TCheckBoxState, shown);
    QFETCH(int, clicksOnTab1);
    QFETCH(TCheckBoxState, back);
    QFETCH(bool, rowEnabled);
    auto w = ShownWindow();
    ClickTimes(w->CheckBox1, ClicksTo(before));
    QCOMPARE(w->CheckBox1->State(), before);

    ClickTab(*w, 1);
    QCOMPARE(w->tabs->TabIndex(), 1);
    QCOMPARE(w->CheckBox1->State(), shown);
    // While the box shows checked for both grayed and checked, this saved state is the one thing
    // that still tells them apart.
    QCOMPARE(w->SavedCaseState(), before);
    ClickTimes(w->CheckBox1, clicksOnTab1);
    // On tab 1 the row has to stay disabled even when the box is checked, unlike on tab 0.
    QVERIFY(!RandomCaseRowEnabled(*w));

    ClickTab(*w, 0);
    QCOMPARE(w->tabs->TabIndex(), 0);
    QCOMPARE(w->CheckBox1->State(), back);
    QCOMPARE(RandomCaseRowEnabled(*w), rowEnabled);
}

// The lists hold what is seen after each click, not the state before the first one, and both must
// have the same length because the test indexes them together.
void WindowBehaviourTest::caseBoxClickCycle_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<TCheckBoxState>>("states");
    QTest::addColumn<QList<bool>>("rowEnabled");
    using S = TCheckBoxState;
    // The fourth click repeats the first, which shows that the cycle closes.
    QTest::newRow("tab 0: grayed, checked, unchecked, grayed; row only when checked")
        << 0 << QList<S>{S::Checked, S::Unchecked, S::Grayed, S::Checked}
        << QList<bool>{true, false, false, true};
    // The visit to tab 1 turns the start state grayed into checked, so the first click here
    // unchecks.
    QTest::newRow("tab 1: checked, unchecked, checked; row stays disabled")
        << 1 << QList<S>{S::Unchecked, S::Checked, S::Unchecked}
        << QList<bool>{false, false, false};
}

void WindowBehaviourTest::caseBoxClickCycle() {
    QFETCH(int, tab);
    QFETCH(QList<TCheckBoxState>, states);
    QFETCH(QList<bool>, rowEnabled);
    auto w = ShownWindow();
    if (tab == 1) ClickTab(*w, 1);
    // Mouse and keyboard take turns within one cycle: clicks 0 and 2 come from the mouse, 1 and 3
    // from the space key. Both must therefore advance the same state.
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (i % 2 == 0) {
            Click(w->CheckBox1);
        } else {
            w->CheckBox1->setFocus();
            QTest::keyClick(w->CheckBox1, Qt::Key_Space);  // the space key clicks too
        }
        QCOMPARE(w->CheckBox1->State(), states[i]);
        QCOMPARE(RandomCaseRowEnabled(*w), rowEnabled[i]);
    }
}

void WindowBehaviourTest::switchingDirectionRelabelsAndDisables() {
    auto w = ShownWindow();
    ClickTab(*w, 1);
    QCOMPARE(w->btnpreloz->text(), QStringLiteral("Dekudrnej"));
    QCOMPARE(w->CheckBox1->text(), QStringLiteral("Změnit velikost znaků"));
    QCOMPARE(w->CheckBox2->text(), QStringLiteral("Nahradit znaky (q>kv, sh>š, ..)"));
    // With grayed disallowed, a click on tab 1 can only toggle between checked and unchecked.
    QVERIFY(!w->CheckBox1->AllowGrayed());
    QVERIFY(w->CheckBox2->isEnabled());
    for (TCheckBox* box : {w->CheckBox3, w->CheckBox4}) {
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->State(), TCheckBoxState::Checked);  // tick kept
    }
    // A disabled box takes no click.
    Click(w->CheckBox3);
    QCOMPARE(w->CheckBox3->State(), TCheckBoxState::Checked);

    ClickTab(*w, 0);
    QCOMPARE(w->btnpreloz->text(), QStringLiteral("Kudrnej"));
    QCOMPARE(w->CheckBox1->text(), QStringLiteral("ZMěNiT vElIkoSt zNakU"));
    QCOMPARE(w->CheckBox2->text(), QStringLiteral("Nahradit znaky (kv>q, š>sh, ..)"));
    QVERIFY(w->CheckBox1->AllowGrayed());
    QVERIFY(w->CheckBox3->isEnabled() && w->CheckBox4->isEnabled());
    // The number fields were never edited, so they must still show their start values after the
    // trip to tab 1 and back.
    QCOMPARE(w->SpinEdit1->Text(), QStringLiteral("4"));
    QCOMPARE(w->SpinEdit2->Text(), QStringLiteral("2"));
}

void WindowBehaviourTest::selectingTheCurrentTabChangesNothing() {
    auto w = ShownWindow();
    // The spy has to be connected before the first click, or a stray signal would go uncounted.
    QSignalSpy changes(w->tabs, &window::TTabControl::Change);
    ClickTab(*w, 0);
    // The same selection is tried once by mouse and once through the setter, and neither may emit
    // the signal.
    w->tabs->SetTabIndex(0);
    QCOMPARE(changes.count(), 0);
    // This is the caption the window starts with. It is spelt differently from the one that a
    // return from tab 1 sets, so it also shows that the labels were not rewritten.
    QCOMPARE(w->CheckBox1->text(), QStringLiteral("ZMěNiT VeLiKoSt zNaKů"));
    // The arrow keys on the strip switch the tab.
    w->tabs->Strip()->setFocus();
    QTest::keyClick(w->tabs->Strip(), Qt::Key_Right);
    // One key press gives exactly one signal, and by then the button already carries the other
    // direction's label.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(w->btnpreloz->text(), QStringLiteral("Dekudrnej"));
}

void WindowBehaviourTest::settingsFromControls() {
    auto w = ShownWindow();
    roz::TransformSettings s = w->Settings();
    // The grayed box of the start state stands for alternating case; checked means random and
    // unchecked means off.
    QCOMPARE(s.CaseMode, roz::TCaseMode::Alternating);
    QCOMPARE(s.RandomRange, 4);
    QCOMPARE(s.CaseModulus, 2);
    QVERIFY(s.ReplaceCharacters && s.AppendSmiley && s.AppendBabble);

    Click(w->CheckBox1);  // checked: random case, row enabled
    // A leading dollar sign marks a hexadecimal number, so $10 is read as 16. The text 4,5 is not
    // a whole number and is read as 0 rather than rounded or cut to 4.
    w->SpinEdit1->SetText(QStringLiteral("$10"));
    w->SpinEdit2->SetText(QStringLiteral("4,5"));
    s = w->Settings();
    QCOMPARE(s.CaseMode, roz::TCaseMode::Random);
    QCOMPARE(s.RandomRange, 16);
    QCOMPARE(s.CaseModulus, 0);

    // On tab 1 the appends are off whatever their ticks show; the numbers
    // still count while their fields are disabled.
    ClickTab(*w, 1);
    s = w->Settings();
    // The mode is still reported as random on tab 1, together with LowerCaseFirst. One click then
    // unchecks the box and both go off.
    QCOMPARE(s.CaseMode, roz::TCaseMode::Random);
    QVERIFY(s.LowerCaseFirst);  // the checked box lower-cases a reverse run
    QVERIFY(s.ReplaceCharacters);
    QVERIFY(!s.AppendSmiley && !s.AppendBabble);
    QCOMPARE(s.RandomRange, 16);
    Click(w->CheckBox1);
    QCOMPARE(w->Settings().CaseMode, roz::TCaseMode::Off);
    QVERIFY(!w->Settings().LowerCaseFirst);
}

void WindowBehaviourTest::forwardAndReverseRunWithRandomOptionsOff() {
    auto w = ShownWindow();
    // Without the random parts the results can be compared with fixed texts, whatever seed the
    // window has.
    TurnRandomOptionsOff(*w);
    w->Memo1->setFocus();
    TypeText(w->Memo1, QStringLiteral("Ahoj světe!"));
    Click(w->btnpreloz);
    // Replacement and the cleared case box act together: Ahoj becomes ayoy, světe becomes swete,
    // and the single exclamation mark becomes three.
    QCOMPARE(w->Memo2->Text(), QStringLiteral("ayoy swete!!!"));
    QCOMPARE(w->Memo1->Text(), QStringLiteral("Ahoj světe!"));  // the source is never changed

    // The forward result becomes the new source, so the reverse run below works on ayoy swete!!!
    // and not on the typed text.
    Click(w->Button4);
    ClickTab(*w, 1);
    Click(w->btnpreloz);
    // The way back is not exact: the capital A stays lower case, and the last letter of světe
    // comes back as ě. The three exclamation marks shrink to one.
    QCOMPARE(w->Memo2->Text(), QStringLiteral("ahoj světě!"));
}

void WindowBehaviourTest::newcomerRoundTrip() {
    const std::uint32_t seed = 11;
    auto w = ShownWindow(seed);
    w->Memo1->setFocus();
    TypeText(w->Memo1, QStringLiteral("Ahoj světe!"));
    Click(w->btnpreloz);
    // The window hands the engine exactly the text and the options it shows.
    auto generator = roz::Generator::Fixed(seed);
    const std::string expected =
        roz::MangleText("Ahoj světe!", roz::TransformSettings{}, w->Vocabulary(), generator);
    const QString mock = w->Memo2->Text();
    QCOMPARE(mock, QString::fromStdString(expected));
    // Letters at even positions are upper case and the space counts as a position: A is 0, y is 1,
    // the space is 4, s is 5 and W is 6. Only the beginning is fixed here, since the smiley and
    // the babble follow it.
    QVERIFY2(mock.startsWith(QStringLiteral("AyOy sWeTe!!!")), qPrintable(mock));

    Click(w->Button4);  // "Výsledný text na zdrojový"
    QCOMPARE(w->Memo1->Text(), mock);
    ClickTab(*w, 1);  // "Dekudrnej (do češtiny)"
    Click(w->btnpreloz);
    const QString czech = w->Memo2->Text();
    // What the forward run appended is still in the text, so only the start can be compared.
    QVERIFY2(czech.startsWith(QStringLiteral("ahoj světě!")), qPrintable(czech));
}

void WindowBehaviourTest::emptySourceLeavesResultAlone() {
    auto w = ShownWindow();
    // A text put there beforehand tells a box that was left alone from one that was written with
    // an empty result.
    w->Memo2->SetText(QStringLiteral("earlier result"));
    ErrorBoxes errors;
    Click(w->btnpreloz);
    QCOMPARE(w->Memo2->Text(), QStringLiteral("earlier result"));
    QVERIFY(errors.Texts().isEmpty());
    // Only spaces and line breaks is not empty.
    w->Memo1->SetText(QStringLiteral(" \r\n"));
    // The reverse direction appends nothing, so the blank source must arrive unchanged, which a
    // forward run with its smiley and babble could not show.
    ClickTab(*w, 1);
    Click(w->btnpreloz);
    QCOMPARE(w->Memo2->Text(), QStringLiteral(" \r\n"));
}

void WindowBehaviourTest::equalResultLeavesBoxAlone() {
    auto w = ShownWindow();
    // Repeating a reverse run on the same source gives the same text, which the test needs; random
    // appends would make the second result differ.
    ClickTab(*w, 1);
    w->Memo1->SetText(QStringLiteral("Shkola ye hustaaa\r\n"));
    Click(w->btnpreloz);
    const QString first = w->Memo2->Text();
    QCOMPARE(first, QStringLiteral("škola je hustá\r\n"));
    // The spy is connected after the first run, so it counts only what the second run writes.
    // Setting even the same text again would emit contentsChanged, which comparing the texts alone
    // could not reveal.
    QSignalSpy writes(w->Memo2->document(), &QTextDocument::contentsChanged);
    Click(w->btnpreloz);
    QCOMPARE(w->Memo2->Text(), first);
    QCOMPARE(writes.count(), 0);
}

void WindowBehaviourTest::divisionErrorKeepsResult() {
    auto w = ShownWindow();
    w->Memo1->SetText(QStringLiteral("Ahoj"));
    // This run succeeds and leaves the text that the failing run below must not touch.
    Click(w->btnpreloz);
    const QString earlier = w->Memo2->Text();
    QVERIFY(!earlier.isEmpty());

    Click(w->CheckBox1);  // checked: random case change, row enabled
    w->SpinEdit2->setFocus();
    // Ctrl+A selects the old value so that the typed 0 replaces it instead of being added to it.
    // The field takes the 0 as it is; the error comes only with the run.
    QTest::keyClick(w->SpinEdit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->SpinEdit2, "0");
    QCOMPARE(w->SpinEdit2->Text(), QStringLiteral("0"));

    // The collector has to exist before the click, because the click does not return until the
    // error box is closed.
    ErrorBoxes errors;
    Click(w->btnpreloz);
    QCOMPARE(errors.Texts(), QStringList{QStringLiteral("Division by zero.")});
    QCOMPARE(w->Memo2->Text(), earlier);
    QCOMPARE(w->Memo1->Text(), QStringLiteral("Ahoj"));

    // The window goes on: with a modulus again the run works.
    w->SpinEdit2->SetText(QStringLiteral("2"));
    w->Memo1->SetText(QStringLiteral("Nazdar"));
    Click(w->btnpreloz);
    // The same collector is still listening, so a count of 1 means that the second run added no
    // error.
    QCOMPARE(errors.Texts().size(), 1);
    QVERIFY(w->Memo2->Text() != earlier);
}

void WindowBehaviourTest::resultCapacity_data() {
    // The number is added to the length of the source, so the result is longer than the capacity
    // by just that much.
    QTest::addColumn<int>("overCapacity");
    QTest::addColumn<bool>("refused");
    QTest::newRow("exactly the capacity is taken") << 0 << false;
    QTest::newRow("one character more is refused") << 1 << true;
}

void WindowBehaviourTest::resultCapacity() {
    QFETCH(int, overCapacity);
    QFETCH(bool, refused);
    const std::uint32_t seed = 5;
    auto w = ShownWindow(seed);
    // Only the smiley is appended, so the result is the source and a smiley.
    ClickTimes(w->CheckBox1, 2);
    Click(w->CheckBox2);
    Click(w->CheckBox4);
    roz::TransformSettings settings = w->Settings();
    auto generator = roz::Generator::Fixed(seed);
    // An empty text gives the bare smiley. The window picks the same one because it starts from
    // the same seed and, with these options off, the length of the source does not change the
    // draw.
    const QString smiley =
        QString::fromStdString(roz::MangleText("", settings, w->Vocabulary(), generator));
    QVERIFY(!smiley.isEmpty());

    // For a smiley of 3 characters the source is 3 short of the capacity when the result must just
    // fit, and 2 short when it must be one too long.
    const qsizetype length = TFrmHlavni::kResultCapacity - smiley.size() + overCapacity;
    QString source;
    // Each line is 100 characters, 98 letters and a two-character line break. The letter á is one
    // QChar but two bytes in UTF-8, so counting the limit in bytes would wrongly refuse the row
    // that just fits.
    const QString line = QString(98, u'á') + QStringLiteral("\r\n");
    while (source.size() + line.size() <= length) source += line;
    // Whole lines rarely hit the length exactly, so the remaining 0 to 99 places are filled with
    // x.
    source += QString(length - source.size(), u'x');
    w->Memo1->SetText(source);
    // This confirms that the box counts each line break as two characters; otherwise the boundary
    // would not be where the rows assume.
    QCOMPARE(w->Memo1->Text().size(), length);
    w->Memo2->SetText(QStringLiteral("earlier result"));

    ErrorBoxes errors;
    Click(w->btnpreloz);
    if (refused) {
        QCOMPARE(errors.Texts(), QStringList{QStringLiteral("Text exceeds memo capacity.")});
        QCOMPARE(w->Memo2->Text(), QStringLiteral("earlier result"));
    } else {
        QVERIFY(errors.Texts().isEmpty());
        QCOMPARE(w->Memo2->Text(), source + smiley);
    }
}

void WindowBehaviourTest::clearMoveAndCopy() {
    auto w = ShownWindow();
    w->Memo1->SetText(QStringLiteral("zdroj"));
    w->Memo2->SetText(QStringLiteral("první řádek\r\ndruhý řádek"));

    // Copy the result box's selection, made with the keyboard: from the start
    // of line 1 to the end of its first word.
    w->Memo2->setFocus();
    QTest::keyClick(w->Memo2, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(w->Memo2, Qt::Key_Down);
    QTest::keyClick(w->Memo2, Qt::Key_Up);
    for (int i = 0; i < 5; ++i) QTest::keyClick(w->Memo2, Qt::Key_Right, Qt::ShiftModifier);
    Click(w->Button3);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("první"));
    QVERIFY(w->Memo2->textCursor().hasSelection());  // the selection stays

    SelectAll(w->Memo1);
    Click(w->Button2);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("zdroj"));

    Click(w->Button4);
    QCOMPARE(w->Memo1->Text(), QStringLiteral("první řádek\r\ndruhý řádek"));
    // The result is copied over rather than taken away, so both boxes now hold the same text.
    QCOMPARE(w->Memo2->Text(), QStringLiteral("první řádek\r\ndruhý řádek"));

    Click(w->Button1);
    QCOMPARE(w->Memo1->Text(), QString());
    QCOMPARE(w->Memo2->Text(), QString());  // even though it is read-only

    // Moving an empty result empties the source.
    w->Memo1->SetText(QStringLiteral("zdroj"));
    Click(w->Button4);
    QCOMPARE(w->Memo1->Text(), QString());
}

// The column gives only the source box's text. For Button4 the result box holds the same text, and
// for Button1 it is empty too, so the test derives that check from the button's name.
void WindowBehaviourTest::undoAfterClearOrMove_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("after");  // the source box's text after the click
    QTest::newRow("Smaž texty: Ctrl+Z brings the source back, Ctrl+Shift+Z clears it again")
        << "Button1" << QString();
    QTest::newRow(
        "Výsledný text na zdrojový: Ctrl+Z brings the source back, Ctrl+Shift+Z "
        "moves the result again")
        << "Button4" << QStringLiteral("škola je hustá\r\nye to Qůl");
}

void WindowBehaviourTest::undoAfterClearOrMove() {
    QFETCH(QString, button);
    QFETCH(QString, after);
    auto w = ShownWindow();
    w->Memo1->setFocus();
    // A paste is an edit that the undo history records, which the last step of the test relies on.
    // The plain line feed in it is read back as a carriage return and line feed.
    Paste(w->Memo1, QStringLiteral("Shkola ye hustaaa\nye to Qůl!"));
    const QString before = w->Memo1->Text();
    QCOMPARE(before, QStringLiteral("Shkola ye hustaaa\r\nye to Qůl!"));
    // The result is set directly instead of by a run, so the text that Button4 moves is known
    // exactly.
    w->Memo2->SetText(QStringLiteral("škola je hustá\r\nye to Qůl"));

    Click(w->findChild<QPushButton*>(button));
    QCOMPARE(w->Memo1->Text(), after);  // what the button visibly does is unchanged
    QCOMPARE(w->Memo2->Text(), button == "Button1" ? QString() : after);

    w->Memo1->setFocus();
    QTest::keyClick(w->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Memo1->Text(), before);  // one step, line breaks and all
    QTest::keyClick(w->Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->Memo1->Text(), after);
    // The history from before the click is still there: the paste goes too.
    QTest::keyClick(w->Memo1, Qt::Key_Z, Qt::ControlModifier);
    // The redo above put the click's change back, so two steps are needed: the first undoes the
    // click again, the second undoes the paste and leaves the box empty.
    QTest::keyClick(w->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Memo1->Text(), QString());
}

void WindowBehaviourTest::buttonKeys_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("clicks");
    // A test table takes only values of the column's exact type. Qt::NoModifier alone is a single
    // enum value and not a flag set, hence this typed constant and the explicit conversions in the
    // rows.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Return presses the run button")
        << "btnpreloz" << int(Qt::Key_Return) << none << false << 1;
    QTest::newRow("Enter on the keypad presses the run button")
        << "btnpreloz" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false
        << 1;
    QTest::newRow("Space presses the run button, as before")
        << "btnpreloz" << int(Qt::Key_Space) << none << false << 1;
    QTest::newRow("Return presses Smaž texty")
        << "Button1" << int(Qt::Key_Return) << none << false << 1;
    QTest::newRow("Return presses Výsledný text na zdrojový")
        << "Button4" << int(Qt::Key_Return) << none << false << 1;
    QTest::newRow("Return presses Zkopíruj zdroj")
        << "Button2" << int(Qt::Key_Return) << none << false << 1;
    QTest::newRow("Return presses Zkopíruj výsledek")
        << "Button3" << int(Qt::Key_Return) << none << false << 1;
    QTest::newRow("a held Return repeats no press")
        << "Button1" << int(Qt::Key_Return) << none << true << 0;
    QTest::newRow("Ctrl+Return presses nothing")
        << "btnpreloz" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
        << 0;
}

void WindowBehaviourTest::buttonKeys() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, clicks);
    auto w = ShownWindow();
    // The run button's rows compare the result with a fixed text, which works only without the
    // random parts.
    TurnRandomOptionsOff(*w);
    w->Memo1->SetText(QStringLiteral("Ahoj světe!"));
    auto* target = w->findChild<QPushButton*>(button);
    QVERIFY(target != nullptr);
    QSignalSpy clicked(target, &QPushButton::clicked);
    target->setFocus();
    QVERIFY(target->hasFocus());
    if (autoRepeat) {
        // QTest::keyClick cannot mark a press as repeated, so the event is built by hand; the last
        // argument is the auto-repeat flag.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), true);
        QApplication::sendEvent(target, &press);
    } else {
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    QCOMPARE(clicked.count(), clicks);
    if (button == "btnpreloz") {
        // The press is the button's own: the run happens.
        QCOMPARE(w->Memo2->Text(), clicks == 1 ? QStringLiteral("ayoy swete!!!") : QString());
    }
}

void WindowBehaviourTest::copyWithoutSelectionKeepsClipboard() {
    auto w = ShownWindow();
    w->Memo1->SetText(QStringLiteral("zdroj"));
    w->Memo2->SetText(QStringLiteral("výsledek"));
    // The clipboard is shared by the whole process and may hold text from an earlier test, so a
    // known text is put there first.
    QApplication::clipboard()->setText(QStringLiteral("what was there"));
    Click(w->Button2);
    Click(w->Button3);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("what was there"));
}

void WindowBehaviourTest::checkBoxSetterRunsHandlerBeforeReturning() {
    QWidget host;
    auto* box = new TCheckBox(QStringLiteral("box"), &host);
    QStringList calls;
    box->SetOnClick([&] { calls << QStringLiteral("handler"); });
    box->SetState(TCheckBoxState::Checked);
    calls << QStringLiteral("returned");
    // The order shows that the handler runs inside SetState and is not queued for the event loop.
    QCOMPARE(calls, (QStringList{"handler", "returned"}));

    // The state it already has: nothing at all.
    box->SetState(TCheckBoxState::Checked);
    QCOMPARE(calls.size(), 2);

    // Grayed can be set from code without being allowed, and reads back.
    QVERIFY(!box->AllowGrayed());
    box->SetState(TCheckBoxState::Grayed);
    QCOMPARE(box->State(), TCheckBoxState::Grayed);
    // The third entry comes from the change to grayed, which calls the handler like any other
    // change.
    QCOMPARE(calls.size(), 3);

    // An error in the handler reaches the code that set the state.
    box->SetOnClick([] { throw std::runtime_error("handler failed"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, box->SetState(TCheckBoxState::Unchecked));
    QCOMPARE(box->State(), TCheckBoxState::Unchecked);  // shown before the handler ran
}

void WindowBehaviourTest::checkBoxClickErrorIsShown() {
    QWidget host;
    auto* box = new TCheckBox(QStringLiteral("box"), &host);
    box->setGeometry(0, 0, 150, 17);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    box->SetOnClick([] { throw std::runtime_error("Handler failed"); });
    ErrorBoxes errors;
    Click(box);
    // Unlike SetState, a click has no caller that could catch the exception, so its message goes
    // to an error box, which adds the full stop.
    QCOMPARE(errors.Texts(), QStringList{QStringLiteral("Handler failed.")});
    // The new state is kept when the handler fails; it is not rolled back.
    QCOMPARE(box->State(), TCheckBoxState::Checked);
}

// The last character decides by its code: one above the full stop (0x2E) gets a stop added, the
// stop itself and anything below it do not. The hyphen is 0x2D and is left alone, the slash is
// 0x2F and gets one, and so does č, which lies far above.
void WindowBehaviourTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a full stop") << "Division by zero"
                                             << "Division by zero.";
    QTest::newRow("full stop kept as is") << "Hotovo."
                                          << "Hotovo.";
    QTest::newRow("exclamation mark kept") << "Pozor!"
                                           << "Pozor!";
    QTest::newRow("comma kept") << "a,"
                                << "a,";
    QTest::newRow("space kept") << "a "
                                << "a ";
    QTest::newRow("hyphen (below the stop) kept") << "a-"
                                                  << "a-";
    QTest::newRow("slash (above the stop) gets one") << "a/"
                                                     << "a/.";
    QTest::newRow("accented letter gets one") << "Chyba č"
                                              << "Chyba č.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void WindowBehaviourTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(window::ErrorBoxText(message), shown);
}

void WindowBehaviourTest::errorBoxIsCriticalWithOneOkButton() {
    auto w = ShownWindow();
    w->Memo1->SetText(QStringLiteral("Ahoj"));
    // The case modulus is used only for random case, so without this click the run would not
    // divide by it and no box would appear.
    Click(w->CheckBox1);
    w->SpinEdit2->SetText(QStringLiteral("x"));  // reads as 0
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    // The timer has to be started before the click: it fires inside the box's own event loop while
    // the click is still waiting. The lambda only collects values, because a failed QCOMPARE there
    // would leave just the lambda and not the test.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // These pointers are only counted later and never followed, since the buttons may be gone
        // once the box is closed.
        buttons = box->buttons();
        box->button(QMessageBox::Ok)->click();
    });
    w->btnpreloz->click();  // returns once the box is closed
    QCOMPARE(title, QStringLiteral("(Ri)rozedazoz"));
    QCOMPARE(text, QStringLiteral("Division by zero."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
    QVERIFY(w->isVisible());
}

void WindowBehaviourTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The expected texts come from the functions in command_line.h, so a change of wording needs
    // no change here.
    const QString help = QString::fromStdString(window::HelpText());
    const QString version = QString::fromStdString(window::VersionText());
    QTest::newRow("--help prints the usage and exits") << QStringList{"--help"} << 0 << help << "";
    QTest::newRow("-h as well") << QStringList{"-h"} << 0 << help << "";
    QTest::newRow("--version prints the version and exits")
        << QStringList{"--version"} << 0 << version << "";
    QTest::newRow("-V as well") << QStringList{"-V"} << 0 << version << "";
    // The value after -platform must not be taken for the end of the options, and --version has to
    // be found behind the pair.
    QTest::newRow("after a Qt option")
        << QStringList{"-platform", "offscreen", "--version"} << 0 << version << "";
    QTest::newRow("the first of the two decides")
        << QStringList{"--version", "--help"} << 0 << version << "";
    QTest::newRow("anything else opens the window, here without a display")
        << QStringList{"-style", "fusion"} << 1 << ""
        << QString::fromStdString(window::NoDisplayText());
}

void WindowBehaviourTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The real program on a terminal without a display: help and version
    // need none.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test itself may run with one of these set, for instance with an offscreen platform, and
    // the child would inherit it. It would then open a window and wait instead of ending with the
    // no-display message.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ROZEDAZOZ_PATH), arguments);
    // The wait also fails if the program could not be started at all, so a wrong path ends here as
    // well.
    QVERIFY2(program.waitForFinished(60'000), "rozedazoz did not end");
    // The exit code means something only after a normal exit, so this check has to come first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err);
}

}  // namespace roz::testing

// The macro creates the QApplication that widgets and the clipboard need before it runs the tests.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(roz::testing::WindowBehaviourTest)
#include "window_behaviour_test.moc"
