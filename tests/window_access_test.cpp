// SPDX-License-Identifier: MIT
// The window as a screen reader and the keyboard meet it: what each control
// is called, what it is and what it holds, read through Qt's accessibility
// interface; the labels tied to their boxes; Ctrl+Enter in the source box.
#include <QAccessible>
#include <QTest>

#include "window_test_support.h"

namespace roz::testing {

namespace {

// The accessible interface of a control by its object name, or of the
// control's child number `child` (a tab of the strip) when that is not -1.
QAccessibleInterface* Accessible(TFrmHlavni& w, const QString& name, int child = -1) {
    // The search goes down through nested children, so the strip and its scroll buttons are found
    // from the window too.
    auto* control = w.findChild<QWidget*>(name);
    if (!control) return nullptr;
    // The interface belongs to Qt, which keeps it for the life of the control, so callers must not
    // delete it. They check for null instead, since an unknown name also ends up as null.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    return iface && child >= 0 ? iface->child(child) : iface;
}

}  // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// `_data` added. Each row opens a window of its own, so clicks and typed values do not carry over
// to the next.
class WindowAccessTest : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void labelsAreTiedToTheirControls_data();
    void labelsAreTiedToTheirControls();
    void numberFieldsReadWhatTheyShow_data();
    void numberFieldsReadWhatTheyShow();
    // Has no `_data` partner, so it runs once and goes through both fields itself.
    void disabledFieldRefusesAValueFromTheInterface();
    void ctrlEnter_data();
    void ctrlEnter();
};

// The column names must match the QFETCH names in controls(), and each row must stream its values
// in column order with the same types.
void WindowAccessTest::controls_data() {
    QTest::addColumn<QString>("control");  // object name
    QTest::addColumn<int>("child");        // -1: the control itself
    QTest::addColumn<int>("tab");          // the tab selected first
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");     // the text of the value; null: none asked
    QTest::addColumn<QVariant>("current");  // the value interface's value; invalid: none
    using A = QAccessible;
    // A null string, not merely an empty one: controls() tests isNull(), so "" would ask for an
    // empty value text to be compared.
    const QString none;
    const QVariant noValue;
    QTest::newRow("source box is named after its label")
        << "Memo1" << -1 << 0 << A::EditableText << "Zdrojový text" << none << noValue;
    QTest::newRow("result box is named after its label")
        << "Memo2" << -1 << 0 << A::EditableText << "Výsledný text" << none << noValue;
    // The value is expected twice, as the text that is read out and as the number behind it. Both
    // are the window's starting value.
    QTest::newRow("N is named and read with its value")
        << "SpinEdit1" << -1 << 0 << A::SpinBox << "N, rozsah náhody"
        << "4" << QVariant(4);
    QTest::newRow("M is named and read with its value")
        << "SpinEdit2" << -1 << 0 << A::SpinBox << "M, dělitel"
        << "2" << QVariant(2);
    QTest::newRow("N keeps its name and value while disabled on the Dekudrnej tab")
        << "SpinEdit1" << -1 << 1 << A::SpinBox << "N, rozsah náhody"
        << "4" << QVariant(4);
    // The strip as a whole takes the name of the selected tab, so the same control has two
    // expected names, one for each direction.
    QTest::newRow("strip says the selected tab, forward")
        << "tabsStrip" << -1 << 0 << A::PageTabList << "Kudrnej (z češtiny)" << none << noValue;
    QTest::newRow("strip says the selected tab, reverse")
        << "tabsStrip" << -1 << 1 << A::PageTabList << "Dekudrnej (do češtiny)" << none << noValue;
    QTest::newRow("first tab by its caption")
        << "tabsStrip" << 0 << 0 << A::PageTab << "Kudrnej (z češtiny)" << none << noValue;
    // Tab 0 is selected here, so this asks for the name of a tab that is not the current one.
    QTest::newRow("second tab by its caption")
        << "tabsStrip" << 1 << 0 << A::PageTab << "Dekudrnej (do češtiny)" << none << noValue;
    QTest::newRow("strip's scroll left button in Czech")
        << "ScrollLeftButton" << -1 << 0 << A::Button << "Posunout karty doleva" << none << noValue;
    QTest::newRow("strip's scroll right button in Czech")
        << "ScrollRightButton" << -1 << 0 << A::Button << "Posunout karty doprava" << none
        << noValue;
    QTest::newRow("tab control as a whole")
        << "tabs" << -1 << 0 << A::Client << "Směr převodu" << none << noValue;
    QTest::newRow("option group without the title's spaces")
        << "GroupBox1" << -1 << 0 << A::Grouping << "Nastavení programu" << none << noValue;
    // The name has to be the same on both tabs, unlike that of the replace box and the run button
    // below, whose names change with the direction.
    QTest::newRow("case box in plain letters, whatever the caption's case, forward")
        << "CheckBox1" << -1 << 0 << A::CheckBox << "Změnit velikost znaků" << none << noValue;
    QTest::newRow("case box in plain letters, reverse")
        << "CheckBox1" << -1 << 1 << A::CheckBox << "Změnit velikost znaků" << none << noValue;
    QTest::newRow("replace box by its caption, forward")
        << "CheckBox2" << -1 << 0 << A::CheckBox << "Nahradit znaky (kv>q, š>sh, ..)" << none
        << noValue;
    QTest::newRow("replace box follows its caption, reverse")
        << "CheckBox2" << -1 << 1 << A::CheckBox << "Nahradit znaky (q>kv, sh>š, ..)" << none
        << noValue;
    QTest::newRow("babble box by its caption")
        << "CheckBox4" << -1 << 0 << A::CheckBox << "Přidat kecy na konec" << none << noValue;
    QTest::newRow("smiley box by its caption")
        << "CheckBox3" << -1 << 0 << A::CheckBox << "Přidat smajlíky na konec" << none << noValue;
    QTest::newRow("run button by its caption, forward")
        << "btnpreloz" << -1 << 0 << A::Button << "Kudrnej" << none << noValue;
    QTest::newRow("run button follows its caption, reverse")
        << "btnpreloz" << -1 << 1 << A::Button << "Dekudrnej" << none << noValue;
    QTest::newRow("clear button by its caption")
        << "Button1" << -1 << 0 << A::Button << "Smaž texty" << none << noValue;
    QTest::newRow("move button by its caption")
        << "Button4" << -1 << 0 << A::Button << "Výsledný text na zdrojový" << none << noValue;
    QTest::newRow("copy source button by its caption")
        << "Button2" << -1 << 0 << A::Button << "Zkopíruj zdroj" << none << noValue;
    QTest::newRow("copy result button by its caption")
        << "Button3" << -1 << 0 << A::Button << "Zkopíruj výsledek" << none << noValue;
    // The label keeps its colon, while the box it names is read as "Zdrojový text" without one.
    QTest::newRow("label over the source box says its text")
        << "Label4" << -1 << 0 << A::StaticText << "Zdrojový text:" << none << noValue;
}

void WindowAccessTest::controls() {
    QFETCH(QString, control);
    QFETCH(int, child);
    QFETCH(int, tab);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QVariant, current);
    auto w = ShownWindow();
    // A new window starts on the forward tab, so only the other one needs a click. The click comes
    // before the interface is queried, so that names which follow the tab are read in their new
    // state.
    if (tab != 0) ClickTab(*w, tab);
    QAccessibleInterface* iface = Accessible(*w, control, child);
    // QVERIFY leaves the function when it fails, so the lines below can use the pointer.
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (!value.isNull()) QCOMPARE(iface->text(QAccessible::Value), value);
    QAccessibleValueInterface* values = iface->valueInterface();
    // Checked both ways: a row without a number also demands that the control offers no value
    // interface, so a button or text box that claimed one would fail.
    QCOMPARE(values != nullptr, current.isValid());
    if (values) {
        QCOMPARE(values->currentValue().toInt(), current.toInt());
        // The fields take the whole signed 32-bit range, and the interface must announce the same
        // limits.
        QCOMPARE(values->minimumValue().toInt(), INT32_MIN);
        QCOMPARE(values->maximumValue().toInt(), INT32_MAX);
        QCOMPARE(values->minimumStepSize().toInt(), 1);
    }
    // Whatever it is called, a control that has an accessible name of its own
    // and no caption says more in its description.
    if (control == u"Memo1" || control == u"Memo2" || control.startsWith(u"SpinEdit")) {
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    }
}

void WindowAccessTest::labelsAreTiedToTheirControls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::newRow("source box by \"Zdrojový text:\"") << "Memo1"
                                                      << "Zdrojový text:";
    QTest::newRow("result box by \"Výsledný text:\"") << "Memo2"
                                                      << "Výsledný text:";
    // The two number fields stand inside a sentence, "If random(" N ") mod" M, so each is tied to
    // the piece of text just before it.
    QTest::newRow("N by the label before it") << "SpinEdit1"
                                              << "If random(";
    QTest::newRow("M by the label before it") << "SpinEdit2"
                                              << ") mod";
}

void WindowAccessTest::labelsAreTiedToTheirControls() {
    QFETCH(QString, control);
    QFETCH(QString, label);
    auto w = ShownWindow();
    QAccessibleInterface* iface = Accessible(*w, control);
    QVERIFY(iface);
    QStringList labels;
    // Asks for the relations in which the other object is the label of this control, and collects
    // the names of those objects.
    for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
        labels << other->text(QAccessible::Name);
    }
    // Further labels are allowed, so only the expected one has to be present. On failure the
    // message lists those that were found.
    QVERIFY2(labels.contains(label), qPrintable(labels.join(u'|')));
}

// `shown` and `value` are separate columns because they can differ: a field may hold text that is
// no number, which stays visible while the value reads 0.
void WindowAccessTest::numberFieldsReadWhatTheyShow_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");  // replaces the field's text; null: an arrow press up
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::newRow("N typed in decimal") << "SpinEdit1"
                                        << "12"
                                        << "12" << 12;
    QTest::newRow("M typed as a negative number") << "SpinEdit2"
                                                  << "-3"
                                                  << "-3" << -3;
    QTest::newRow("N typed as text that is no number reads 0") << "SpinEdit1"
                                                               << "+"
                                                               << "+" << 0;
    // The null string selects the key press instead of typing. The step starts from the window's
    // initial 4, so 5 is expected both as text and as value.
    QTest::newRow("N one arrow step up from 4") << "SpinEdit1" << QString() << "5" << 5;
}

void WindowAccessTest::numberFieldsReadWhatTheyShow() {
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);
    auto w = ShownWindow();
    // Both number fields start disabled, and a disabled field takes no keys. The click turns the
    // grayed box to checked, which enables them.
    Click(w->CheckBox1);  // checked: the random-case row takes input
    // The typed search gives null when the name belongs to another kind of widget, which the next
    // line catches before the field is used.
    auto* field = w->findChild<window::TSpinEdit*>(control);
    QVERIFY(field && field->isEnabled());
    field->setFocus();
    if (typed.isNull()) {
        QTest::keyClick(field, Qt::Key_Up);
    } else {
        // Selects the whole text first, so that what is typed replaces the old value: 12 over 4
        // must give "12", not "412" or "124".
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        TypeText(field, typed);
    }
    // The field itself, the text read out and the number must agree. For the "+" row that means
    // "+" twice and then 0.
    QCOMPARE(field->Text(), shown);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    QCOMPARE(iface->text(QAccessible::Value), shown);
    QCOMPARE(iface->valueInterface()->currentValue().toInt(), value);

    // A screen reader's user sets the value through the same interface.
    iface->valueInterface()->setCurrentValue(-7);
    // The new value replaces whatever the row left behind, even the "+" that was no number, and
    // text and number match again.
    QCOMPARE(field->Text(), QStringLiteral("-7"));
    QCOMPARE(iface->valueInterface()->currentValue().toInt(), -7);
}

void WindowAccessTest::disabledFieldRefusesAValueFromTheInterface() {
    auto w = ShownWindow();  // the case box grayed: the random-case row is off
    for (window::TSpinEdit* field : {w->SpinEdit1, w->SpinEdit2}) {
        // Makes sure the fields really are disabled; otherwise the check below would say nothing
        // about the disabled state.
        QVERIFY(!field->isEnabled());
        const QString before = field->Text();
        // 9 differs from both starting values, 4 and 2, so an accepted write would show. The call
        // returns nothing, so the unchanged text is the only sign of the refusal.
        QAccessible::queryAccessibleInterface(field)->valueInterface()->setCurrentValue(9);
        QCOMPARE(field->Text(), before);
    }
}

void WindowAccessTest::ctrlEnter_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("focus");  // where the keys are pressed
    QTest::addColumn<bool>("runs");
    // Qt reports the keypad's key as Key_Enter with KeypadModifier added, and the main one as
    // Key_Return. A handler that knew only one key, or compared the modifiers with Control alone,
    // would miss these rows.
    const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
    // The explicit conversion is needed because the column holds the flags type, while
    // Qt::ControlModifier alone is a single enum value, and Qt Test wants the streamed type to
    // match the column.
    QTest::newRow("Ctrl+Return in the source box runs Kudrnej")
        << 0 << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << "Memo1" << true;
    QTest::newRow("Ctrl+Return in the source box runs Dekudrnej")
        << 1 << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << "Memo1" << true;
    QTest::newRow("Ctrl+Enter of the keypad runs Kudrnej")
        << 0 << Qt::Key_Enter << keypad << "Memo1" << true;
    QTest::newRow("Ctrl+Enter of the keypad runs Dekudrnej")
        << 1 << Qt::Key_Enter << keypad << "Memo1" << true;
    // The rows with `runs` false show that the shortcut belongs to the source box and is not a
    // shortcut of the whole window.
    QTest::newRow("Ctrl+Return in the result box does nothing")
        << 0 << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << "Memo2" << false;
    QTest::newRow("Ctrl+Return on a check box does nothing")
        << 1 << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << "CheckBox2"
        << false;
}

// The expected text comes from pressing the run button, so the test holds that key and button do
// the same without fixing what the result is.
void WindowAccessTest::ctrlEnter() {
    QFETCH(int, tab);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, focus);
    QFETCH(bool, runs);
    // Each direction gets a text that suits it: Czech for the forward tab, already mangled text
    // for the reverse one.
    const QString source = tab == 0
                               ? QStringLiteral("Ahoj světe! Jak se máš? Dneska je krásný den.")
                               : QStringLiteral("AyOy sWeTe! YaK Se mAaAsH?");
    // What the run button gives, in a window of its own with the same seed.
    auto pressed = WindowWithSource(source, tab);
    Click(pressed->btnpreloz);
    const QString expected = pressed->Memo2->Text();
    // An empty expected result would make a run look the same as no run, and the rows could no
    // longer tell them apart.
    QVERIFY(!expected.isEmpty());
    // The first window goes before the second one opens, so that only one is there to take focus
    // and keys.
    pressed.reset();

    auto w = WindowWithSource(source, tab);
    // textCursor() returns a copy, so it still holds the old position if the key moves the box's
    // own cursor.
    const QTextCursor before = w->Memo1->textCursor();
    auto* target = w->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    const bool checked = w->CheckBox2->isChecked();
    QTest::keyClick(target, key, modifiers);
    // No run has happened in this window yet, so where the key must do nothing the result box is
    // still empty. Qt compares a null string and an empty one as equal.
    QCOMPARE(w->Memo2->Text(), runs ? expected : QString());
    // The key is no edit and no other control's action.
    QCOMPARE(w->Memo1->Text(), window::NormaliseLineBreaks(source));
    // Enter that also reached the box as an ordinary key would insert a line break or move the
    // cursor; this and the check above catch both.
    QCOMPARE(w->Memo1->textCursor().position(), before.position());
    // Matters most for the row with the focus on this box, where the key must not count as a
    // click.
    QCOMPARE(w->CheckBox2->isChecked(), checked);
    QCOMPARE(w->tabs->TabIndex(), tab);
}

}  // namespace roz::testing

QTEST_MAIN(roz::testing::WindowAccessTest)
#include "window_access_test.moc"
