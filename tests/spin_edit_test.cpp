// The spin edit: text held as typed, read as an integer, stepped by the arrows.
#include <QLineEdit>
#include <QLocale>
#include <QStyleOptionSpinBox>
#include <QTest>

#include "window_test_support.h"

namespace roz::testing {

using window::TSpinEdit;

namespace {

// A field in a small shown window, with the focus.
struct FieldFixture {
    // Declared first because the two widgets below take it as their parent during construction; it
    // also owns them and deletes them when the fixture goes.
    QWidget host;
    TSpinEdit* field = new TSpinEdit(&host);
    // Somewhere else for the focus to go, for the tests that leave the field.
    QLineEdit* other = new QLineEdit(&host);

    explicit FieldFixture(const QString& text = QStringLiteral("4")) {
        field->setGeometry(10, 10, 60, 22);
        other->setGeometry(10, 40, 60, 22);
        field->SetText(text);
        host.show();
        host.activateWindow();
        // Keyboard focus needs an active window, so the wait comes before setFocus. A timeout only
        // warns, and the test runs on.
        if (!QTest::qWaitForWindowActive(&host)) qWarning("field did not become active");
        field->setFocus();
    }

    // Clicks the field's up or down arrow button.
    void ClickArrow(bool up) const {
        // Asks the field's own style where the arrow lies, so the click does not depend on fixed
        // coordinates. The option has to describe the field as drawn, with its buttons and frame,
        // or the rectangle could be off.
        QStyleOptionSpinBox option;
        option.initFrom(field);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.buttonSymbols = field->buttonSymbols();
        option.frame = field->hasFrame();
        const QRect arrow = field->style()->subControlRect(
            QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, field);
        QTest::mouseClick(field, Qt::LeftButton, {}, arrow.center());
    }
};

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name with _data
// supplies rows.
class SpinEditTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every data row, failed ones too, so the locale set by typedKeys
    // does not reach the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void valueOfText_data();
    void valueOfText();
    void arrowSteps_data();
    void arrowSteps();
    void typedKeys_data();
    void typedKeys();
    void pastedTextIsKeptAndReadsAsZero();
    void leavingTheFieldKeepsItsText();
    void disablingKeepsText();
};

// The whole text must read as one 32-bit integer, or the value is 0; nothing is clamped to the
// nearest bound. Leading spaces are allowed, trailing ones are not. Hex follows $, x or 0x: $1F is
// 1 * 16 + 15 = 31.
void SpinEditTest::valueOfText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "4" << 4;
    QTest::newRow("leading spaces and sign") << "  -12" << -12;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("hex after dollar") << "$1F" << 31;
    QTest::newRow("hex after x") << "x1f" << 31;
    QTest::newRow("hex after 0x") << "0x10" << 16;
    // Written as a subtraction because 2147483648 does not fit an int, and the column holds int.
    QTest::newRow("smallest") << "-2147483648" << -2147483647 - 1;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("beyond 32 bits") << "2147483648" << 0;
    QTest::newRow("fraction") << "4,5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("trailing space") << "4 " << 0;
    QTest::newRow("non-ASCII digits") << "٤" << 0;
}

void SpinEditTest::valueOfText() {
    QFETCH(QString, text);
    QFETCH(int, value);
    FieldFixture f(text);
    QCOMPARE(f.field->Text(), text);
    QCOMPARE(f.field->Value(), value);
}

// A step takes the value the text reads as, moves it by one and writes it back in decimal: "$10"
// is 16, so up shows "17". Unreadable text starts from 0.
void SpinEditTest::arrowSteps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<QString>("shown");
    QTest::newRow("up key from 4") << "4" << true << false << "5";
    QTest::newRow("down key from 0 goes below 0") << "0" << false << false << "-1";
    QTest::newRow("up arrow button from 4") << "4" << true << true << "5";
    QTest::newRow("down arrow button from 0") << "0" << false << true << "-1";
    QTest::newRow("letters read as 0, up gives 1") << "abc" << true << false << "1";
    QTest::newRow("fraction reads as 0, down gives -1") << "4,5" << false << true << "-1";
    QTest::newRow("hex steps as its value") << "$10" << true << false << "17";
    // Stepping wraps at the 32-bit ends, unlike reading, where text beyond them counts as 0.
    QTest::newRow("largest wraps to smallest") << "2147483647" << true << false << "-2147483648";
    QTest::newRow("smallest wraps to largest") << "-2147483648" << false << true << "2147483647";
    QTest::newRow("far beyond 32 bits reads as 0") << "99999999999" << true << false << "1";
}

void SpinEditTest::arrowSteps() {
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(bool, mouse);
    QFETCH(QString, shown);
    FieldFixture f(text);
    if (mouse) {
        f.ClickArrow(up);
    } else {
        QTest::keyClick(f.field, up ? Qt::Key_Up : Qt::Key_Down);
    }
    QCOMPARE(f.field->Text(), shown);
}

// The keys are filtered one at a time: a refused one beeps and is dropped while the rest go in, so
// "1a2" leaves "12" after one beep. The filter does not ask for a readable number: "-12+3" is
// taken whole. Which decimal mark passes depends on the default locale.
void SpinEditTest::typedKeys_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("digits and signs taken") << "C"
                                            << "-12+3"
                                            << "-12+3" << 0;
    QTest::newRow("letter refused with a beep") << "C"
                                                << "1a2"
                                                << "12" << 1;
    QTest::newRow("space refused") << "C"
                                   << "1 2"
                                   << "12" << 1;
    QTest::newRow("point is the C locale's separator") << "C"
                                                       << "4.5"
                                                       << "4.5" << 0;
    QTest::newRow("comma refused where the point is the separator") << "C"
                                                                    << "4,5"
                                                                    << "45" << 1;
    QTest::newRow("comma taken where it is the separator") << "cs_CZ"
                                                           << "4,5"
                                                           << "4,5" << 0;
    QTest::newRow("point refused where the comma is the separator") << "cs_CZ"
                                                                    << "4.5"
                                                                    << "45" << 1;
}

void SpinEditTest::typedKeys() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    // Set before the field is built, so the field sees this locale from its creation on.
    QLocale::setDefault(QLocale(locale));
    // Starts empty instead of with the fixture's "4", so the text shown comes from the typed keys
    // alone.
    FieldFixture f(QString{});
    Beeps beeped;
    QTest::keyClicks(f.field, typed);
    QCOMPARE(f.field->Text(), shown);
    QCOMPARE(beeped.Count(), beeps);
    // Enter is refused with a beep and changes nothing; Backspace edits.
    QTest::keyClick(f.field, Qt::Key_Return);
    QCOMPARE(beeped.Count(), beeps + 1);
    QCOMPARE(f.field->Text(), shown);
    QTest::keyClick(f.field, Qt::Key_Backspace);
    QCOMPARE(f.field->Text(), shown.chopped(1));
    // The count is a running total; no change since Enter means Backspace did not beep.
    QCOMPARE(beeped.Count(), beeps + 1);
}

void SpinEditTest::pastedTextIsKeptAndReadsAsZero() {
    FieldFixture f;
    Beeps beeped;
    // Selects the "4" so that the paste replaces it instead of joining it.
    QTest::keyClick(f.field, Qt::Key_A, Qt::ControlModifier);
    Paste(f.field, QStringLiteral("abc"));
    // Pasting is not filtered as typing is: the letters go in without a beep, read as 0, and the
    // next step up therefore gives 1.
    QCOMPARE(f.field->Text(), QStringLiteral("abc"));
    QCOMPARE(f.field->Value(), 0);
    QCOMPARE(beeped.Count(), 0);
    QTest::keyClick(f.field, Qt::Key_Up);
    QCOMPARE(f.field->Text(), QStringLiteral("1"));
}

void SpinEditTest::leavingTheFieldKeepsItsText() {
    for (const QString& text :
         {QStringLiteral("-1"), QStringLiteral("abc"), QString(), QStringLiteral("99999999999")}) {
        FieldFixture f(text);
        f.other->setFocus();
        // Makes sure the focus really moved; otherwise the text check below would prove nothing
        // about leaving the field.
        QVERIFY(!f.field->hasFocus());
        QCOMPARE(f.field->Text(), text);
    }
    // A step down to -1 survives leaving the field: no bounds, no clamping.
    FieldFixture f(QStringLiteral("0"));
    QTest::keyClick(f.field, Qt::Key_Down);
    f.other->setFocus();
    QCOMPARE(f.field->Text(), QStringLiteral("-1"));
}

// Uses hex text because any rewriting would show: a field that put its value back as a number
// would hold "7", and one that still took the Up key would hold "8".
void SpinEditTest::disablingKeepsText() {
    FieldFixture f(QStringLiteral("x7"));
    f.field->setEnabled(false);
    QCOMPARE(f.field->Text(), QStringLiteral("x7"));
    QCOMPARE(f.field->Value(), 7);
    // A disabled field takes no keys.
    QTest::keyClick(f.field, Qt::Key_Up);
    QCOMPARE(f.field->Text(), QStringLiteral("x7"));
}

}  // namespace roz::testing

// Supplies main and creates the application object that widgets need before the tests run. The
// .moc include that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(roz::testing::SpinEditTest)
#include "spin_edit_test.moc"
