// SPDX-License-Identifier: MIT
// The window's dictionary action, "Opravit češtinu slovníkem": F7 or the
// result box's context menu mends the result box in place, as one step that
// Ctrl+Z takes back; a missing dictionary ends in the error box.
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "lexicon/lexicon.h"
#include "window_test_support.h"

namespace roz::testing {

namespace {

const QString kChat = QStringLiteral("mel bych yit k sobe. ahoj yohne");
const QString kMended = QStringLiteral("Měl bych jít k sobě. Ahoj Johne");

// The window after a reverse run of `chat`; the result box holds what the
// reverse rules give.
std::unique_ptr<TFrmHlavni> AfterReverseRun(const QString& chat) {
    auto window = ShownWindow();
    ClickTab(*window, 1);
    Click(window->Memo1);
    TypeText(window->Memo1, chat);
    Click(window->btnpreloz);
    return window;
}

// The result box's context menu as a right click opens it.
QMenu* OpenContextMenu(TFrmHlavni& window) {
    QWidget* viewport = window.Memo2->viewport();
    const QPoint at = viewport->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

}  // namespace

class WindowFixTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void f7MendsInPlaceAndCtrlZTakesItBack();
    void contextMenuOffersTheActionLast();
    void missingDictionaryShowsTheErrorBox();
    void damagedDictionaryShowsTheErrorBox();

private:
    QTemporaryDir cache_;
};

void WindowFixTest::initTestCase() {
    // A cache of the test's own: the first use builds it, later ones read it.
    QVERIFY(cache_.isValid());
    qputenv("XDG_CACHE_HOME", cache_.path().toUtf8());
    qunsetenv("ROZEDAZOZ_DICTIONARY");
}

// Ends the test function as skipped when the system has no Czech dictionary.
#define REQUIRE_DICTIONARY()                                                               \
    do {                                                                                   \
        const QString dic = QString::fromStdString(lexicon::SystemLocation().dic);         \
        if (!QFile::exists(dic)) QSKIP(qPrintable(dic + " missing: install hunspell-cs")); \
    } while (false)

void WindowFixTest::f7MendsInPlaceAndCtrlZTakesItBack() {
    REQUIRE_DICTIONARY();
    ErrorBoxes errors;
    auto window = AfterReverseRun(kChat);
    const QString restored = window->Memo2->Text();
    QVERIFY(restored != kMended);

    QTest::keyClick(window->Memo1, Qt::Key_F7);
    QCOMPARE(errors.Texts(), QStringList());
    QCOMPARE(window->Memo2->Text(), kMended);
    QCOMPARE(window->Memo1->Text(), kChat);  // the source box is not touched
    QCOMPARE(window->btnpreloz->text(), QStringLiteral("Dekudrnej"));

    // One step back gives the reverse run's text, one forward the mended text.
    Click(window->Memo2);
    QTest::keyClick(window->Memo2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window->Memo2->Text(), restored);
    QTest::keyClick(window->Memo2, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window->Memo2->Text(), kMended);
    QVERIFY(window->Memo2->isReadOnly());
}

void WindowFixTest::contextMenuOffersTheActionLast() {
    REQUIRE_DICTIONARY();
    ErrorBoxes errors;
    auto window = AfterReverseRun(kChat);
    const QString restored = window->Memo2->Text();

    QMenu* menu = OpenContextMenu(*window);
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    QVERIFY(!actions.isEmpty());
    QAction* fix = actions.last();
    QCOMPARE(fix->text(), QStringLiteral("Opravit češtinu slovníkem"));
    QCOMPARE(fix->shortcut(), QKeySequence(Qt::Key_F7));
    QVERIFY(actions.size() >= 2 && actions[actions.size() - 2]->isSeparator());
    fix->trigger();
    menu->close();
    QCOMPARE(errors.Texts(), QStringList());
    QCOMPARE(window->Memo2->Text(), kMended);

    Click(window->Memo2);
    QTest::keyClick(window->Memo2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window->Memo2->Text(), restored);
}

namespace {

// F7 with ROZEDAZOZ_DICTIONARY set to `dictionary`: one error box whose text
// holds `part`, the result box as it was and the window still there.
void ExpectErrorBoxOnF7(const QByteArray& dictionary, const QString& part) {
    qputenv("ROZEDAZOZ_DICTIONARY", dictionary);
    ErrorBoxes errors;
    auto window = AfterReverseRun(kChat);
    const QString restored = window->Memo2->Text();
    QTest::keyClick(window->Memo1, Qt::Key_F7);
    qunsetenv("ROZEDAZOZ_DICTIONARY");
    QCOMPARE(errors.Texts().size(), 1);
    QVERIFY2(errors.Texts().front().contains(part), qPrintable(errors.Texts().front()));
    QCOMPARE(window->Memo2->Text(), restored);
    QVERIFY(window->isVisible());
}

}  // namespace

void WindowFixTest::missingDictionaryShowsTheErrorBox() {
    // Runs with or without hunspell-cs: the dictionary is pointed elsewhere.
    ExpectErrorBoxOnF7("/nonexistent/rozedazoz/cs_CZ", QStringLiteral("hunspell-cs"));
}

void WindowFixTest::damagedDictionaryShowsTheErrorBox() {
    // A .dic cut short: refused before unmunch runs, with or without hunspell.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString base = folder.filePath(QStringLiteral("cs_CZ"));
    QFile dic(base + QStringLiteral(".dic")), aff(base + QStringLiteral(".aff"));
    QVERIFY(dic.open(QIODevice::WriteOnly) && aff.open(QIODevice::WriteOnly));
    dic.write(
        "6\n\xC5\x99"
        "ekl\n\xC5\xBElu");
    aff.write("SET UTF-8\n");
    dic.close();
    aff.close();
    ExpectErrorBoxOnF7(base.toUtf8(), base + QStringLiteral(".dic is cut short"));
}

}  // namespace roz::testing

QTEST_MAIN(roz::testing::WindowFixTest)
#include "window_fix_test.moc"
