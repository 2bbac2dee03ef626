// The window as it opens: controls, places, captions, size limits, font,
// focus order and icon.
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <map>

#include "window/icon.h"
#include "window_test_support.h"

namespace roz::testing {

// Checks the freshly opened main window against fixed expectations: texts, states, geometry,
// resizing, Tab order, font and icon. Qt Test runs the private slots one after another, and a slot
// whose name ends in _data first fills the table that the slot without that ending then fetches
// row by row. Tests that need a window build their own through ShownWindow, so clicks, typing and
// resizing in one cannot leak into the next. Expected numbers are pixels for a window of 442 by
// 308, so a layout change has to be carried into the tables here as well.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void startState();
    void placeAndSize_data();
    void placeAndSize();
    void widening();
    void heightIsFixedAndWidthHasMinimum();
    void focusOrder_data();
    void focusOrder();
    void memoTabMovesFocusAndEnterBreaksLine();
    void captionsFitInBothDirections();
    void fontIsTahomaOrSimilar();
    void titleAndIcon();
};

void WindowLayoutTest::startState() {
    auto w = ShownWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("(Ri)Rozedazoz"));
    QCOMPARE(w->size(), QSize(442, 308));
    QCOMPARE(w->tabs->TabIndex(), 0);
    QCOMPARE(w->tabs->Strip()->tabText(0), QStringLiteral("Kudrnej (z češtiny)"));
    QCOMPARE(w->tabs->Strip()->tabText(1), QStringLiteral("Dekudrnej (do češtiny)"));
    QCOMPARE(w->Memo1->Text(), QString());
    QCOMPARE(w->Memo2->Text(), QString());
    QVERIFY(!w->Memo1->isReadOnly());
    QVERIFY(w->Memo2->isReadOnly());

    // The box opens in its third, grayed state although the saved case state checked below is
    // Unchecked; the two values are separate.
    QCOMPARE(w->CheckBox1->State(), TCheckBoxState::Grayed);
    QVERIFY(w->CheckBox1->AllowGrayed());
    QCOMPARE(w->CheckBox1->text(), QStringLiteral("ZMěNiT VeLiKoSt zNaKů"));
    for (TCheckBox* box : {w->CheckBox2, w->CheckBox3, w->CheckBox4}) {
        QCOMPARE(box->State(), TCheckBoxState::Checked);
        QVERIFY(!box->AllowGrayed());
        QVERIFY(box->isEnabled());
    }
    // The list type is spelled out because labels and spin edits have different pointer types,
    // from which a plain braced list could not deduce one.
    for (QWidget* control : std::initializer_list<QWidget*>{w->Label1, w->Label2, w->Label3,
                                                            w->SpinEdit1, w->SpinEdit2}) {
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    }
    QCOMPARE(w->SpinEdit1->Text(), QStringLiteral("4"));
    QCOMPARE(w->SpinEdit2->Text(), QStringLiteral("2"));
    QCOMPARE(w->btnpreloz->text(), QStringLiteral("Kudrnej"));
    QCOMPARE(w->GroupBox1->title(), QStringLiteral(" Nastavení programu "));
    QCOMPARE(w->Label3->text(), QStringLiteral("<> 0"));
    // Only the end of the caption is compared, so a change to its beginning does not fail here.
    QVERIFY(w->lblcopy->text().endsWith(QStringLiteral("verze 0.3.0 - 27.09.2009")));
    QCOMPARE(w->SavedCaseState(), TCheckBoxState::Unchecked);

    // The window has a minimize box but no maximize box.
    QVERIFY(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // No push button is a default button.
    for (QPushButton* button : w->findChildren<QPushButton*>()) QVERIFY(!button->isDefault());
    // The store was loaded by FormCreate.
    QCOMPARE(w->Store().Smileys.size(), std::size_t{17});
}

// The row name doubles as the object name that placeAndSize looks up, so it must match the
// control's objectName exactly. Rectangles are x, y, width, height relative to the named parent.
void WindowLayoutTest::placeAndSize_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    const auto row = [](const char* name, const char* parent, QRect geometry) {
        QTest::newRow(name) << QString::fromLatin1(parent) << geometry;
    };
    row("tabs", "FrmHlavni", {0, 0, 442, 289});
    // The tab control ends at y 289, so this label starts one pixel below it and ends at 305,
    // three pixels above the window's bottom.
    row("lblcopy", "FrmHlavni", {0, 290, 442, 15});
    row("Label4", "tabs", {200, 29, 70, 13});
    row("Memo1", "tabs", {200, 45, 233, 105});
    row("Label5", "tabs", {200, 152, 70, 13});
    row("Memo2", "tabs", {200, 166, 233, 115});
    row("GroupBox1", "tabs", {8, 26, 185, 127});
    row("CheckBox1", "GroupBox1", {8, 19, 153, 17});
    row("Label1", "GroupBox1", {8, 40, 51, 13});
    row("SpinEdit1", "GroupBox1", {60, 36, 29, 22});
    row("Label2", "GroupBox1", {91, 40, 27, 13});
    row("SpinEdit2", "GroupBox1", {120, 36, 29, 22});
    row("Label3", "GroupBox1", {152, 40, 25, 13});
    row("CheckBox2", "GroupBox1", {8, 62, 174, 17});
    row("CheckBox4", "GroupBox1", {8, 82, 153, 17});
    row("CheckBox3", "GroupBox1", {8, 102, 153, 17});
    row("Button1", "tabs", {8, 162, 185, 20});
    row("Button4", "tabs", {8, 194, 185, 20});
    row("Button2", "tabs", {8, 218, 89, 20});
    // Ends at 104 + 89 = 193, the same right edge as Button1 with 8 + 185.
    row("Button3", "tabs", {104, 218, 89, 20});
    row("Bevel1", "tabs", {8, 243, 185, 41});
    // Lies inside Bevel1's rectangle but is its sibling, so its position is still counted from
    // tabs.
    row("btnpreloz", "tabs", {104, 251, 89, 28});
}

void WindowLayoutTest::placeAndSize() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    auto w = ShownWindow();
    const auto* control = w->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    // Ends the row here when no control has that name, before the pointer is used below.
    QVERIFY(control != nullptr);
    // The parent is checked first because geometry() means nothing without knowing what it is
    // relative to.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
}

void WindowLayoutTest::widening() {
    auto w = ShownWindow();
    std::map<QWidget*, QRect> before;
    for (QWidget* control : w->findChildren<QWidget*>()) {
        // The window's own controls, not the parts Qt builds inside them.
        const QString name = control->objectName();
        if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_"))) {
            before[control] = control->geometry();
        }
    }
    w->resize(542, 308);
    QCOMPARE(w->size(), QSize(542, 308));
    // The tab strip is part of tabs and widens with it.
    const QList<QWidget*> widened = {w->tabs, w->tabs->Strip(), w->lblcopy, w->Memo1, w->Memo2};
    for (const auto& [control, rect] : before) {
        // Only the right edge moves, by the 542 - 442 = 100 pixels added: Memo1 goes from {200,
        // 45, 233, 105} to {200, 45, 333, 105}. Controls outside the list must keep their
        // rectangle unchanged.
        const QRect expected = widened.contains(control) ? rect.adjusted(0, 0, 100, 0) : rect;
        QVERIFY2(control->geometry() == expected, qPrintable(control->objectName()));
    }
    // The text boxes keep 9 pixels to the tab control's right edge.
    QCOMPARE(w->tabs->width() - w->Memo1->geometry().right() - 1, 9);
    // The mask drops the vertical flags, so only horizontal centring is compared.
    QCOMPARE(w->lblcopy->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

void WindowLayoutTest::heightIsFixedAndWidthHasMinimum() {
    auto w = ShownWindow();
    w->resize(442, 400);
    QCOMPARE(w->height(), 308);
    // Both sizes are below the limits, so width and height must each be pushed back.
    w->resize(300, 200);
    QCOMPARE(w->size(), QSize(442, 308));
    QCOMPARE(w->maximumHeight(), 308);
    QCOMPARE(w->minimumWidth(), 442);
}

// Each list starts and ends with tabsStrip, which proves that Tab wraps round after the last
// control.
void WindowLayoutTest::focusOrder_data() {
    QTest::addColumn<int>("caseClicks");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("start: random-case row disabled and skipped")
        << 0 << QStringList{"tabsStrip", "Memo1",     "Button2",   "Memo2",     "CheckBox1",
                            "CheckBox4", "CheckBox3", "CheckBox2", "btnpreloz", "Button1",
                            "Button3",   "Button4",   "tabsStrip"};
    QTest::newRow("case box checked: both spin edits after the check boxes")
        << 1 << QStringList{"tabsStrip", "Memo1",     "Button2",   "Memo2",     "CheckBox1",
                            "CheckBox4", "CheckBox3", "CheckBox2", "SpinEdit1", "SpinEdit2",
                            "btnpreloz", "Button1",   "Button3",   "Button4",   "tabsStrip"};
}

void WindowLayoutTest::focusOrder() {
    QFETCH(int, caseClicks);
    QFETCH(QStringList, order);
    auto w = ShownWindow();
    ClickTimes(w->CheckBox1, caseClicks);
    // Set after the clicks, since clicking the check box can move the focus away from the strip.
    w->tabs->Strip()->setFocus();
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        // A spin edit's inner line edit stands for the spin edit.
        if (widget != nullptr && qobject_cast<window::TSpinEdit*>(widget->parentWidget())) {
            widget = widget->parentWidget();
        }
        return widget ? widget->objectName() : QStringLiteral("(none)");
    };
    QStringList seen{focused()};
    // The start is already recorded, so a list of 13 names takes 12 Tab presses.
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to the widget that really has the focus, which for a spin edit is its inner
        // line edit and not the name recorded by the lambda.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << focused();
    }
    QCOMPARE(seen, order);
}

void WindowLayoutTest::memoTabMovesFocusAndEnterBreaksLine() {
    auto w = ShownWindow();
    w->Memo1->setFocus();
    QTest::keyClicks(w->Memo1, "ab");
    QTest::keyClick(w->Memo1, Qt::Key_Return);
    QTest::keyClicks(w->Memo1, "cd");
    QTest::keyClick(w->Memo1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->Button2);
    // The line break reads back as CR LF, and the Tab press has left no character in the text.
    QCOMPARE(w->Memo1->Text(), QStringLiteral("ab\r\ncd"));
}

void WindowLayoutTest::captionsFitInBothDirections() {
    auto w = ShownWindow();
    QVERIFY(w->CaptionsFit());
    // Qt's own idea of each check box's size agrees, in both directions.
    for (int tab : {1, 0}) {
        ClickTab(*w, tab);
        for (TCheckBox* box : w->findChildren<TCheckBox*>()) {
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
        }
    }
}

void WindowLayoutTest::fontIsTahomaOrSimilar() {
    auto w = ShownWindow();
    const QFont font = w->font();
    // Without Tahoma on the system the family is left unchecked, and only the size and the sharing
    // of the font are tested.
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    }
    // pixelSize() gives -1 for a font set in points, so this also requires a size set in pixels.
    QVERIFY(font.pixelSize() >= 8 && font.pixelSize() <= 11);
    // Every control uses the window's font.
    QCOMPARE(w->CheckBox2->font(), font);
    QCOMPARE(w->Memo1->font(), font);
}

void WindowLayoutTest::titleAndIcon() {
    // The application title has a small r where the window title checked in startState has a
    // capital one.
    QCOMPARE(window::ApplicationTitle(), QStringLiteral("(Ri)rozedazoz"));
    const QIcon icon = window::ApplicationIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    // An icon may return a smaller pixmap than asked for, so the size is settled before single
    // pixels are read.
    QCOMPARE(image.size(), QSize(32, 32));
    // Transparent corners around an opaque tile.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(16, 16)), 255);
}

}  // namespace roz::testing

QTEST_MAIN(roz::testing::WindowLayoutTest)
#include "window_layout_test.moc"
