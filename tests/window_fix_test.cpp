// SPDX-License-Identifier: MIT
// The window's dictionary action, "Opravit češtinu slovníkem": F7 or the
// result box's context menu puts into the result box what `kudrnej -r --fix`
// gives for the source box's text, as one step that Ctrl+Z takes back, on the
// Dekudrnej tab only; the mend runs off the GUI thread while the window goes
// on; a missing dictionary ends in the error box.
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "lexicon/lexicon.h"
#include "window_test_support.h"

namespace roz::testing {

namespace {

const QString kChat = QStringLiteral("mel bych yit k sobe. ahoj yohne");
const QString kMended = QStringLiteral("Měl bych jít k sobě. Ahoj Johne");

// The window after a run of `source` on tab `tab`; the result box holds what
// that direction gives.
std::unique_ptr<TFrmHlavni> AfterRun(const QString& source, int tab = 1) {
    auto window = WindowWithSource(source, tab);
    Click(window->btnpreloz);
    return window;
}

std::unique_ptr<TFrmHlavni> AfterReverseRun(const QString& chat) { return AfterRun(chat, 1); }

// A dictionary mode that upper-cases the text, after the test opens its gate
// (or after ten seconds, so that a failing test never hangs), and notes how
// often and on which thread it ran, and whether with the reverse rows.
class FakeFixer : public lexicon::Fixer {
public:
    std::string Mend(std::string_view text, std::string* /*explain*/) const override {
        std::unique_lock lock(mutex_);
        ++calls_;
        thread_ = std::this_thread::get_id();
        opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
            .toUpper()
            .toStdString();
    }

    // The whole text mended at its end.
    std::unique_ptr<Stream> Start(bool rows) const override {
        {
            const std::lock_guard lock(mutex_);
            rows_ = rows;
        }
        class Whole : public Stream {
        public:
            explicit Whole(const FakeFixer& fixer) : fixer_(fixer) {}
            void Feed(std::string_view text, std::string& /*out*/, std::string*) override {
                text_.append(text);
            }
            void Finish(std::string& out, std::string* explain) override {
                out += fixer_.Mend(text_, explain);
            }

        private:
            const FakeFixer& fixer_;
            std::string text_;
        };
        return std::make_unique<Whole>(*this);
    }

    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    int Calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    std::thread::id Thread() const {
        const std::lock_guard lock(mutex_);
        return thread_;
    }
    bool Rows() const {
        const std::lock_guard lock(mutex_);
        return rows_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    mutable int calls_ = 0;
    mutable std::thread::id thread_;
    mutable bool rows_ = false;
    bool open_ = false;
};

// Puts `fake` behind the window's dictionary action; opens its gate when it
// goes, so that no mend outlives the test.
class FakeDictionary {
public:
    explicit FakeDictionary(TFrmHlavni& window, bool open = true)
        : fake_(std::make_shared<FakeFixer>()) {
        window.BackgroundMend().SetOpener([fake = fake_] { return fake; });
        if (open) fake_->Open();
    }
    ~FakeDictionary() { fake_->Open(); }
    FakeDictionary(const FakeDictionary&) = delete;
    FakeDictionary& operator=(const FakeDictionary&) = delete;

    FakeFixer& operator*() const { return *fake_; }
    FakeFixer* operator->() const { return fake_.get(); }

private:
    std::shared_ptr<FakeFixer> fake_;
};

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
    void f7OnEachTab_data();
    void f7OnEachTab();
    void mendLeavesTheEventLoopRunning();
    void windowUsedDuringTheMend_data();
    void windowUsedDuringTheMend();
    void f7MendsInPlaceAndCtrlZTakesItBack();
    void f7GivesWhatTheModeGivesForTheSource_data();
    void f7GivesWhatTheModeGivesForTheSource();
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

void WindowFixTest::f7OnEachTab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("mends");
    // Kudrnej's output holds no Czech to restore: mending it would give a
    // hybrid of chat and Czech.
    QTest::newRow("Kudrnej tab: F7 and the menu entry are off, the chat stays")
        << 0 << QStringLiteral("Ahoj světe, jak se máš?") << false;
    QTest::newRow("Dekudrnej tab: F7 mends the source into the result box") << 1 << kChat << true;
}

void WindowFixTest::f7OnEachTab() {
    QFETCH(int, tab);
    QFETCH(QString, source);
    QFETCH(bool, mends);
    ErrorBoxes errors;
    auto window = AfterRun(source, tab);
    FakeDictionary fake(*window);
    const QString result = window->Memo2->Text();
    QVERIFY(!result.isEmpty());
    QCOMPARE(window->actOpravit->isEnabled(), mends);

    QTest::keyClick(window->Memo1, Qt::Key_F7);
    const QString expected = mends ? source.toUpper() : result;
    ROZ_TRY_COMPARE(window->Memo2->Text(), expected, 5000);
    ROZ_TRY_VERIFY(!window->BackgroundMend().Busy(), 5000);
    QCOMPARE(fake->Calls(), mends ? 1 : 0);
    if (mends) QVERIFY(fake->Rows());
    QCOMPARE(errors.Texts(), QStringList());

    // The context menu shows the entry either way, enabled as F7 is.
    QMenu* menu = OpenContextMenu(*window);
    QVERIFY(menu);
    QAction* fix = menu->actions().last();
    QCOMPARE(fix->text(), QStringLiteral("Opravit češtinu slovníkem"));
    QCOMPARE(fix->isEnabled(), mends);
    menu->close();

    // Switching the tab turns the action on and off.
    ClickTab(*window, 1 - tab);
    QCOMPARE(window->actOpravit->isEnabled(), !mends);
}

void WindowFixTest::mendLeavesTheEventLoopRunning() {
    ErrorBoxes errors;
    auto window = AfterReverseRun(kChat);
    FakeDictionary fake(*window, /*open=*/false);
    const QString restored = window->Memo2->Text();

    QTest::keyClick(window->Memo1, Qt::Key_F7);
    ROZ_TRY_COMPARE(fake->Calls(), 1, 5000);
    QVERIFY(fake->Thread() != std::this_thread::get_id());
    QVERIFY(window->BackgroundMend().Busy());
    QVERIFY(!window->actOpravit->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // The mend is held at its gate; timers and typing still get through.
    bool fired = false;
    QTimer::singleShot(20, window.get(), [&fired] { fired = true; });
    ROZ_TRY_VERIFY(fired, 5000);
    TypeText(window->Memo1, QStringLiteral("!"));
    QCOMPARE(window->Memo1->Text(), kChat + u'!');
    QCOMPARE(window->Memo2->Text(), restored);

    fake->Open();
    ROZ_TRY_COMPARE(window->Memo2->Text(), kChat.toUpper(), 5000);
    QVERIFY(!window->BackgroundMend().Busy());
    QVERIFY(window->actOpravit->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(errors.Texts(), QStringList());

    // Still one step that Ctrl+Z takes back.
    Click(window->Memo2);
    QTest::keyClick(window->Memo2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window->Memo2->Text(), restored);
}

enum class Meanwhile { PressF7Again, Clear, RunAnotherText, UndoInResult, SwitchTab };

void WindowFixTest::windowUsedDuringTheMend_data() {
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<bool>("applied");  // the mend reaches the result box
    QTest::newRow("F7 again starts no second mend") << Meanwhile::PressF7Again << true;
    QTest::newRow("Smaž texty: the stale mend is dropped") << Meanwhile::Clear << false;
    QTest::newRow("a new run: the stale mend is dropped") << Meanwhile::RunAnotherText << false;
    QTest::newRow("Ctrl+Z in the result box: the stale mend is dropped")
        << Meanwhile::UndoInResult << false;
    QTest::newRow("switch to Kudrnej: the result box still shows the mended text's source")
        << Meanwhile::SwitchTab << true;
}

void WindowFixTest::windowUsedDuringTheMend() {
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, applied);
    ErrorBoxes errors;
    auto window = AfterReverseRun(kChat);
    {
        // A first mend, so that Ctrl+Z in the result box has a step to undo,
        // and a source that mends to something else.
        FakeDictionary first(*window);
        QTest::keyClick(window->Memo1, Qt::Key_F7);
        ROZ_TRY_VERIFY(!window->BackgroundMend().Busy(), 5000);
    }
    TypeText(window->Memo1, QStringLiteral(" znovu"));
    const QString source = window->Memo1->Text();
    FakeDictionary fake(*window, /*open=*/false);
    const QString before = window->Memo2->Text();
    QTest::keyClick(window->Memo1, Qt::Key_F7);
    ROZ_TRY_COMPARE(fake->Calls(), 1, 5000);

    switch (meanwhile) {
        case Meanwhile::PressF7Again:
            QTest::keyClick(window->Memo1, Qt::Key_F7);
            break;
        case Meanwhile::Clear:
            Click(window->Button1);
            break;
        case Meanwhile::RunAnotherText:
            Click(window->Memo1);
            TypeText(window->Memo1, QStringLiteral(" a dalsi"));
            Click(window->btnpreloz);
            break;
        case Meanwhile::UndoInResult:
            Click(window->Memo2);
            QTest::keyClick(window->Memo2, Qt::Key_Z, Qt::ControlModifier);
            break;
        case Meanwhile::SwitchTab:
            ClickTab(*window, 0);
            break;
    }
    const QString shown = window->Memo2->Text();
    QCOMPARE(shown == before, applied);

    fake->Open();
    ROZ_TRY_VERIFY(!window->BackgroundMend().Busy(), 5000);
    QTest::qWait(20);  // nothing else arrives later
    QCOMPARE(window->Memo2->Text(), applied ? source.toUpper() : shown);
    QCOMPARE(fake->Calls(), 1);
    QCOMPARE(errors.Texts(), QStringList());
    QCOMPARE(window->actOpravit->isEnabled(), window->tabs->TabIndex() == 1);
}

void WindowFixTest::f7MendsInPlaceAndCtrlZTakesItBack() {
    REQUIRE_DICTIONARY();
    ErrorBoxes errors;
    auto window = AfterReverseRun(kChat);
    const QString restored = window->Memo2->Text();
    QVERIFY(restored != kMended);

    QTest::keyClick(window->Memo1, Qt::Key_F7);
    // The first mend builds the test's cache of the dictionary.
    ROZ_TRY_COMPARE(window->Memo2->Text(), kMended, 120'000);
    QCOMPARE(errors.Texts(), QStringList());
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

void WindowFixTest::f7GivesWhatTheModeGivesForTheSource_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("rows");  // "Nahradit znaky" ticked
    QTest::newRow("words the reverse rows damage and emoticons come back as typed")
        << QStringLiteral("jel jsem taxikem s alexem, box byl plny :D xD <3") << true;
    QTest::newRow("Czech typed without diacritics, the reverse rows unticked")
        << QStringLiteral("zitra prijdu k novakovi, rikal ze to pise :P") << false;
    QTest::newRow("chat style") << kChat << true;
}

void WindowFixTest::f7GivesWhatTheModeGivesForTheSource() {
    REQUIRE_DICTIONARY();
    QFETCH(QString, source);
    QFETCH(bool, rows);
    ErrorBoxes errors;
    auto window = WindowWithSource(source, 1);
    if (window->CheckBox2->isChecked() != rows) Click(window->CheckBox2);
    Click(window->btnpreloz);

    // What kudrnej -r --fix (with --no-replace when unticked) writes.
    const auto fixer = lexicon::Fixer::Open([](const std::string&) {});
    const auto stream = fixer->Start(rows);
    std::string mended;
    stream->Feed(source.toStdString(), mended, nullptr);
    stream->Finish(mended, nullptr);
    const QString expected = QString::fromStdString(mended);
    QVERIFY(expected != window->Memo2->Text());

    QTest::keyClick(window->Memo1, Qt::Key_F7);
    ROZ_TRY_COMPARE(window->Memo2->Text(), expected, 120'000);
    QCOMPARE(errors.Texts(), QStringList());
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
    ROZ_TRY_COMPARE(window->Memo2->Text(), kMended, 120'000);
    QCOMPARE(errors.Texts(), QStringList());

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
    ROZ_TRY_COMPARE(errors.Texts().size(), 1, 5000);
    qunsetenv("ROZEDAZOZ_DICTIONARY");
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
