// SPDX-License-Identifier: MIT
// UHlavni: the main window, FrmHlavni.
//
// How data flows: vocabulary/ holds the rule rows and phrase lists as data;
// FormCreate loads them into a roz::VocabularyStore and compiles that once
// (roz::CompiledVocabulary); a run reads the source box and the options
// (roz::TransformSettings) from the controls and hands both to the engine
// (engine/: MangleText forward, RestoreText back), and the text it returns goes
// into the result box. The window holds no rewriting logic of its
// own; kudrnej (cli/) drives the same engine from the command line.
//
//   vocabulary -> engine -> window (this unit) / kudrnej
#pragma once

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>

#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/store.h"
#include "window/background_mend.h"
#include "window/bevel.h"
#include "window/check_box.h"
#include "window/memo.h"
#include "window/spin_edit.h"
#include "window/tab_control.h"

namespace roz::window {

class TFrmHlavni : public QWidget {
    Q_OBJECT

public:
    // Builds every control in its first state, then runs FormCreate. No other
    // handler runs during creation.
    explicit TFrmHlavni(QWidget* parent = nullptr);

    // Size of the client area as designed; its height never changes and its
    // width never drops below this.
    static constexpr int kClientWidth = 442;
    static constexpr int kClientHeight = 308;
    // Most characters (code points, CR and LF one each) the result box takes.
    static constexpr qsizetype kResultCapacity = 1'000'000;

    // The controls, under their names in the window's layout; each is also its
    // widget's objectName.
    QLabel* lblcopy;         // about line under the tabs: name, version, release date
    TTabControl* tabs;       // direction: Kudrnej (forward) or Dekudrnej (reverse)
    TMemo* Memo1;            // source box: the text to rewrite
    QPushButton* Button2;    // "Zkopíruj zdroj": copies the source box's selection
    TMemo* Memo2;            // result box, read-only, at most kResultCapacity characters
    QGroupBox* GroupBox1;    // "Nastavení programu": the options below
    QLabel* Label1;          // "If random(" before SpinEdit1
    QLabel* Label2;          // ") mod" between the spin edits
    QLabel* Label3;          // "<> 0" after SpinEdit2
    TCheckBox* CheckBox1;    // letter case: grayed alternating, checked random; reverse: lower
    TCheckBox* CheckBox4;    // appends a babble phrase (forward only)
    TCheckBox* CheckBox3;    // appends a smiley (forward only)
    TCheckBox* CheckBox2;    // applies the rule table (kv>q, š>sh or back)
    TSpinEdit* SpinEdit1;    // N of the random case change, random(N)
    TSpinEdit* SpinEdit2;    // M of the random case change, mod M
    QPushButton* btnpreloz;  // run button: rewrites Memo1 into Memo2 in the tab's direction
    QPushButton* Button1;    // "Smaž texty": empties both boxes
    QLabel* Label4;          // "Zdrojový text:" over the source box
    QLabel* Label5;          // "Výsledný text:" over the result box
    QPushButton* Button3;    // "Zkopíruj výsledek": copies the result box's selection
    QPushButton* Button4;    // "Výsledný text na zdrojový": the result becomes the source
    TBevel* Bevel1;          // frame around the run button
    // "Opravit češtinu slovníkem" (F7, and in the result box's context menu):
    // mends the result box's text with the system's Czech dictionary
    // (lexicon/), in place and as one step that Ctrl+Z takes back. Enabled on
    // the Dekudrnej tab only, and not while a mend runs.
    QAction* actOpravit;

    // Creation handler: loads the built-in vocabulary and compiles it.
    void FormCreate();

    // Event handlers. An error that leaves one ends it and is shown in the
    // error box (the connections wrap them in Guarded).
    void btnprelozClick();  // run the selected direction
    void tabsChange();      // switch the direction
    void CheckBox1Click();  // enable or disable the random-case row
    void Button1Click();    // empty both boxes
    void Button4Click();    // the result text becomes the source text
    void Button2Click();    // copy the source box's selection
    void Button3Click();    // copy the result box's selection
    // Mend the result box with the dictionary, off the GUI thread; the mended
    // text replaces the result box's when the mend ends, if it still shows the
    // text that was mended.
    void actOpravitExecute();

    // The two directions, with the options read from the controls now.
    QString MangleText(const QString& text);
    QString RestoreText(const QString& text);

    // The options as the controls give them: a disabled box counts as off,
    // CheckBox1 grayed is Alternating and checked is Random (and either
    // lower-cases a reverse run first), the numbers are the spin edits' values
    // whether or not they are enabled.
    roz::TransformSettings Settings() const;

    // The generator of forward runs; set it to roz::Generator::Fixed(seed) for
    // repeatable output.
    roz::Generator& generator() { return generator_; }

    // Runs actOpravit's mends; its opener says where the dictionary mode
    // comes from (tests put a fake one in).
    TBackgroundMend& BackgroundMend() { return *mend_; }

    const roz::VocabularyStore& Store() const { return store_; }
    // The store compiled for runs, from FormCreate on.
    const roz::CompiledVocabulary& Vocabulary() const { return *vocabulary_; }

    // CheckBox1's state at the last switch to the reverse tab.
    TCheckBoxState SavedCaseState() const { return savedCaseState_; }

    // Whether every caption, in both directions, fits whole inside its control
    // in the present font.
    bool CaptionsFit() const;

private:
    void CreateControls();
    void SetFocusOrder();
    void FitFont();
    void ConnectHandlers();
    void SetRandomCaseRowEnabled(bool enabled);
    void UpdateFixAction();

    roz::VocabularyStore store_;
    std::optional<roz::CompiledVocabulary> vocabulary_;
    roz::Generator generator_;
    TCheckBoxState savedCaseState_ = TCheckBoxState::Unchecked;
    // The dictionary mode, opened on its first use and kept.
    TBackgroundMend* mend_;
};

}  // namespace roz::window
