// SPDX-License-Identifier: MIT
#include "window/UHlavni.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/transform.h"
#include "version.h"
#include "window/accessibility.h"
#include "window/anchors.h"
#include "window/button.h"
#include "window/error_box.h"

namespace roz::window {

namespace {

// Captions that change with the direction.
const QString kRunForward = QStringLiteral("Kudrnej");
const QString kRunReverse = QStringLiteral("Dekudrnej");
// Shown from creation until the first tab change; coming back from the reverse tab sets
// kCaseForward instead, so this caption does not return.
const QString kCaseFirst = QStringLiteral("ZMěNiT VeLiKoSt zNaKů");
const QString kCaseForward = QStringLiteral("ZMěNiT vElIkoSt zNakU");
const QString kCaseReverse = QStringLiteral("Změnit velikost znaků");
const QString kReplaceForward = QStringLiteral("Nahradit znaky (kv>q, š>sh, ..)");
const QString kReplaceReverse = QStringLiteral("Nahradit znaky (q>kv, sh>š, ..)");

constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;

// Passes `args` first and the parent last, the order in which Qt's widget constructors take them.
// The parent owns the widget and deletes it, so the callers keep plain pointers. `geometry` is in
// the parent's coordinates, and `name` must be Latin-1.
template <class TWidget, class... Args>
TWidget* Make(QWidget* parent, const char* name, QRect geometry, Args&&... args) {
    auto* widget = new TWidget(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& caption,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = Make<QLabel>(parent, name, geometry, caption);
    // Without this QLabel guesses the format from the text; captions such as "<> 0" must stay
    // literal.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    return Make<TButton>(parent, name, geometry, caption);
}

// Tahoma, then similar sans-serif faces, as far as they are installed.
QStringList CandidateFamilies() {
    const QStringList installed = QFontDatabase::families();
    QStringList candidates;
    for (const char* family : {"Tahoma", "DejaVu Sans", "DejaVu Sans Condensed", "Liberation Sans",
                               "Noto Sans", "Arial"}) {
        const QString name = QString::fromLatin1(family);
        if (installed.contains(name, Qt::CaseInsensitive)) candidates << name;
    }
    // Added without a check, so the list is never empty; FitFont relies on that when it takes the
    // front entry.
    candidates << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return candidates;
}

}  // namespace

TFrmHlavni::TFrmHlavni(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmHlavni"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("(Ri)Rozedazoz"));
    // The layout is drawn for a client area of 442 x 308 (an outer size of
    // 458 x 346 with the frame it was drawn on); the frame is the window
    // manager's, so the limits are put on the client area.
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth, kClientHeight);
    setMaximumSize(QWIDGETSIZE_MAX, kClientHeight);
    move(196, 139);

    CreateControls();
    NameControls(*this);
    FitFont();
    SetFocusOrder();
    ConnectHandlers();
    FormCreate();
}

void TFrmHlavni::CreateControls() {
    // Created in z-order: Bevel1 lies under the run button it crosses.
    tabs = Make<TTabControl>(this, "tabs", {0, 0, 442, 289});
    tabs->AddTab(QStringLiteral("Kudrnej (z češtiny)"));
    tabs->AddTab(QStringLiteral("Dekudrnej (do češtiny)"));
    lblcopy = MakeLabel(this, "lblcopy", {0, 290, 442, 15},
                        QString::fromUtf8("(Ri)rozedazoz verze " + std::string(kVersion) + " - " +
                                          std::string(kReleaseDate)),
                        Qt::AlignCenter);

    Label4 = MakeLabel(tabs, "Label4", {200, 29, 70, 13}, QStringLiteral("Zdrojový text:"));
    Memo1 = Make<TMemo>(tabs, "Memo1", {200, 45, 233, 105});
    Label5 = MakeLabel(tabs, "Label5", {200, 152, 70, 13}, QStringLiteral("Výsledný text:"));
    Memo2 = Make<TMemo>(tabs, "Memo2", {200, 166, 233, 115});
    Memo2->setReadOnly(true);
    Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo2->SetCapacity(kResultCapacity);

    GroupBox1 = Make<QGroupBox>(tabs, "GroupBox1", {8, 26, 185, 127},
                                QStringLiteral(" Nastavení programu "));
    CheckBox1 = Make<TCheckBox>(GroupBox1, "CheckBox1", {8, 19, 153, 17}, kCaseFirst);
    CheckBox1->SetAllowGrayed(true);
    CheckBox1->SetState(TCheckBoxState::Grayed);  // no handler attached yet
    Label1 = MakeLabel(GroupBox1, "Label1", {8, 40, 51, 13}, QStringLiteral("If random("));
    SpinEdit1 = Make<TSpinEdit>(GroupBox1, "SpinEdit1", {60, 36, 29, 22});
    SpinEdit1->SetValue(4);
    Label2 = MakeLabel(GroupBox1, "Label2", {91, 40, 27, 13}, QStringLiteral(") mod"));
    SpinEdit2 = Make<TSpinEdit>(GroupBox1, "SpinEdit2", {120, 36, 29, 22});
    SpinEdit2->SetValue(2);
    Label3 = MakeLabel(GroupBox1, "Label3", {152, 40, 25, 13}, QStringLiteral("<> 0"));
    CheckBox2 = Make<TCheckBox>(GroupBox1, "CheckBox2", {8, 62, 174, 17}, kReplaceForward);
    CheckBox4 = Make<TCheckBox>(GroupBox1, "CheckBox4", {8, 82, 153, 17},
                                QStringLiteral("Přidat kecy na konec"));
    CheckBox3 = Make<TCheckBox>(GroupBox1, "CheckBox3", {8, 102, 153, 17},
                                QStringLiteral("Přidat smajlíky na konec"));
    for (TCheckBox* box : {CheckBox2, CheckBox4, CheckBox3}) box->SetState(TCheckBoxState::Checked);
    SetRandomCaseRowEnabled(false);

    Button1 = MakeButton(tabs, "Button1", {8, 162, 185, 20}, QStringLiteral("Smaž texty"));
    Button4 =
        MakeButton(tabs, "Button4", {8, 194, 185, 20}, QStringLiteral("Výsledný text na zdrojový"));
    Button2 = MakeButton(tabs, "Button2", {8, 218, 89, 20}, QStringLiteral("Zkopíruj zdroj"));
    Button3 = MakeButton(tabs, "Button3", {104, 218, 89, 20}, QStringLiteral("Zkopíruj výsledek"));
    Bevel1 = Make<TBevel>(tabs, "Bevel1", {8, 243, 185, 41});
    btnpreloz = MakeButton(tabs, "btnpreloz", {104, 251, 89, 28}, kRunForward);

    // Only the width changes: the text boxes, the tab control and the about
    // line stretch with it, everything else stays where it is.
    Anchor(tabs, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    Anchor(lblcopy, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    Anchor(Memo1, kLeftTop | Qt::RightEdge);
    Anchor(Memo2, kLeftTop | Qt::RightEdge);

    // An action rather than a control: F7 anywhere in the window, and the
    // result box's context menu.
    actOpravit = new QAction(QStringLiteral("Opravit češtinu slovníkem"), this);
    actOpravit->setObjectName(QStringLiteral("actOpravit"));
    actOpravit->setShortcut(QKeySequence(Qt::Key_F7));
    actOpravit->setShortcutContext(Qt::WindowShortcut);
    addAction(actOpravit);
    Memo2->AddContextAction(actOpravit);
    mend_ = new TBackgroundMend(TBackgroundMend::SystemFixer(), this);

    // Ctrl+Enter in the source box presses the run button; the box itself
    // does nothing with the key.
    auto* run = new QShortcut(Memo1);
    run->setObjectName(QStringLiteral("scRun"));
    run->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    run->setContext(Qt::WidgetShortcut);
    connect(run, &QShortcut::activated, btnpreloz, &QPushButton::click);
}

void TFrmHlavni::SetFocusOrder() {
    // The group box's children come in its place, not in top-to-bottom order.
    const std::vector<QWidget*> order = {tabs->Strip(), Memo1,     Button2,   Memo2,     CheckBox1,
                                         CheckBox4,     CheckBox3, CheckBox2, SpinEdit1, SpinEdit2,
                                         btnpreloz,     Button1,   Button3,   Button4};
    // Each call places one widget right after its predecessor, so the pairs must run front to
    // back: 14 widgets take 13 calls.
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    tabs->Strip()->setFocus();
}

void TFrmHlavni::FitFont() {
    // Tahoma's 11-pixel characters where Tahoma is installed. Other faces run
    // wider: the first one that keeps every caption whole inside its control
    // at the largest size, from 11 pixels down to 8, is taken.
    const QStringList families = CandidateFamilies();
    // Size is the outer loop, so it outranks the order of the families: a later face that fits at
    // 11 pixels is taken before Tahoma at 10.
    for (int pixels = 11; pixels >= 8; --pixels) {
        for (const QString& family : families) {
            QFont font(family);
            font.setPixelSize(pixels);
            // Set before the test, because CaptionsFit measures with the window's current font.
            setFont(font);
            if (CaptionsFit()) return;
        }
    }
    // Nothing fitted even at 8 pixels: the preferred family is used at that size, and some
    // captions may be cut.
    QFont font(families.front());
    font.setPixelSize(8);
    setFont(font);
}

// Tests the captions of both directions, whichever is showing, because the font is chosen once and
// tabsChange does not fit it again.
bool TFrmHlavni::CaptionsFit() const {
    const QFontMetrics metrics(font());
    const QStyle* style = this->style();
    // Width taken by the box and the gap before its caption, as the current style draws them. With
    // a 13-pixel box and a 6-pixel gap, CheckBox2 (174 wide) has 155 pixels left for text.
    const int mark = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, CheckBox1) +
                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, CheckBox1);
    const auto fits = [&](const QWidget* widget, const QString& caption, int padding) {
        return metrics.horizontalAdvance(caption) + padding <= widget->width();
    };
    // A button's caption is drawn inside its frame; 2 pixels are left on each side.
    const auto buttonFits = [&](const QPushButton* button, const QString& caption) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = caption;
        const QRect inside = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return metrics.horizontalAdvance(caption) + 4 <= inside.width();
    };
    // The list type is spelled out because a range-for cannot deduce it from nested braces.
    for (const auto& [box, caption] : std::initializer_list<std::pair<const QWidget*, QString>>{
             {CheckBox1, kCaseFirst},
             {CheckBox1, kCaseForward},
             {CheckBox1, kCaseReverse},
             {CheckBox2, kReplaceForward},
             {CheckBox2, kReplaceReverse},
             {CheckBox3, CheckBox3->text()},
             {CheckBox4, CheckBox4->text()}}) {
        if (!fits(box, caption, mark)) return false;
    }
    for (const auto& [button, caption] :
         std::initializer_list<std::pair<const QPushButton*, QString>>{
             {btnpreloz, kRunForward},
             {btnpreloz, kRunReverse},
             {Button1, Button1->text()},
             {Button2, Button2->text()},
             {Button3, Button3->text()},
             {Button4, Button4->text()}}) {
        if (!buttonFits(button, caption)) return false;
    }
    // The about line carries the version and the date, so a longer version text can push the
    // chosen font size down.
    for (const QLabel* label : {Label1, Label2, Label3, Label4, Label5, lblcopy}) {
        if (!fits(label, label->text(), 0)) return false;
    }
    // The group box title sits inside its frame, a few pixels from each side.
    return fits(GroupBox1, GroupBox1->title(), 16);
}

void TFrmHlavni::ConnectHandlers() {
    // Every connection runs its handler inside Guarded, so an error ends the
    // handler and shows the error box rather than crossing the event loop.
    const auto handler = [this](void (TFrmHlavni::*method)()) {
        return [this, method] { Guarded([this, method] { (this->*method)(); }); };
    };
    connect(btnpreloz, &QPushButton::clicked, this, handler(&TFrmHlavni::btnprelozClick));
    connect(tabs, &TTabControl::Change, this, handler(&TFrmHlavni::tabsChange));
    connect(Button1, &QPushButton::clicked, this, handler(&TFrmHlavni::Button1Click));
    connect(Button4, &QPushButton::clicked, this, handler(&TFrmHlavni::Button4Click));
    connect(Button2, &QPushButton::clicked, this, handler(&TFrmHlavni::Button2Click));
    connect(Button3, &QPushButton::clicked, this, handler(&TFrmHlavni::Button3Click));
    connect(actOpravit, &QAction::triggered, this, handler(&TFrmHlavni::actOpravitExecute));
    connect(tabs, &TTabControl::Change, this, &TFrmHlavni::UpdateFixAction);
    connect(mend_, &TBackgroundMend::BusyChanged, this, &TFrmHlavni::UpdateFixAction);
    UpdateFixAction();
    // The check box guards a user's click itself; when tabsChange sets its
    // state, an error goes on to end tabsChange.
    CheckBox1->SetOnClick([this] { CheckBox1Click(); });
}

void TFrmHlavni::FormCreate() {
    // The store must be filled before it is compiled. MangleText and RestoreText dereference
    // `vocabulary_` without a check, so this has to run before either.
    store_ = roz::VocabularyStore::Builtin();
    vocabulary_.emplace(store_);
}

void TFrmHlavni::SetRandomCaseRowEnabled(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, Label2, Label3, SpinEdit1, SpinEdit2}) {
        control->setEnabled(enabled);
    }
}

// Does not look at the tab: one case box feeds both LowerCaseFirst and CaseMode. A checked box
// gives true and Random together, a grayed one true and Alternating.
roz::TransformSettings TFrmHlavni::Settings() const {
    roz::TransformSettings settings;
    settings.CaseMode = roz::TCaseMode::Off;
    // On the reverse tab the box is checked or not: checked lower-cases first.
    settings.LowerCaseFirst =
        CheckBox1->isEnabled() && CheckBox1->State() != TCheckBoxState::Unchecked;
    if (CheckBox1->isEnabled()) {
        switch (CheckBox1->State()) {
            case TCheckBoxState::Grayed:
                settings.CaseMode = roz::TCaseMode::Alternating;
                break;
            case TCheckBoxState::Checked:
                settings.CaseMode = roz::TCaseMode::Random;
                break;
            case TCheckBoxState::Unchecked:
                break;
        }
    }
    // Read even when the row is disabled, so the numbers reach the engine in each case mode.
    settings.RandomRange = SpinEdit1->Value();
    settings.CaseModulus = SpinEdit2->Value();
    // A disabled box counts as off though it keeps its tick. On the reverse tab CheckBox3 and
    // CheckBox4 thus add nothing, and their ticks are still there on return.
    const auto on = [](const TCheckBox* box) { return box->isEnabled() && box->Checked(); };
    settings.ReplaceCharacters = on(CheckBox2);
    settings.AppendSmiley = on(CheckBox3);
    settings.AppendBabble = on(CheckBox4);
    return settings;
}

// The engine works on UTF-8, so the text is converted on the way in and out. Unlike RestoreText,
// this run draws on `generator_`, a member rather than a generator made for each click.
QString TFrmHlavni::MangleText(const QString& text) {
    return QString::fromStdString(
        roz::MangleText(text.toStdString(), Settings(), *vocabulary_, generator_));
}

QString TFrmHlavni::RestoreText(const QString& text) {
    return QString::fromStdString(roz::RestoreText(text.toStdString(), Settings(), *vocabulary_));
}

void TFrmHlavni::btnprelozClick() {
    const QString source = Memo1->Text();
    // An empty source leaves the previous result standing.
    if (source.isEmpty()) return;
    const QString result =
        NormaliseLineBreaks(tabs->TabIndex() == 0 ? MangleText(source) : RestoreText(source));
    // Compared after the line breaks are normalised, in the form that would be stored; an equal
    // result leaves the box untouched.
    if (result == Memo2->Text()) return;
    Memo2->SetText(result);
}

void TFrmHlavni::tabsChange() {
    if (tabs->TabIndex() == 1) {
        btnpreloz->setText(kRunReverse);
        CheckBox1->SetAllowGrayed(false);
        // Saved before the next step overwrites it. The reverse tab has no third state, so grayed
        // becomes checked there, and the way back needs to know which it was.
        savedCaseState_ = CheckBox1->State();
        if (CheckBox1->State() == TCheckBoxState::Grayed) {
            CheckBox1->SetState(TCheckBoxState::Checked);
        }
        for (QWidget* control : std::initializer_list<QWidget*>{CheckBox3, CheckBox4}) {
            control->setEnabled(false);
        }
        SetRandomCaseRowEnabled(false);
        CheckBox1->setText(kCaseReverse);
        CheckBox2->setText(kReplaceReverse);
    } else {
        btnpreloz->setText(kRunForward);
        CheckBox1->SetAllowGrayed(true);
        CheckBox3->setEnabled(true);
        CheckBox4->setEnabled(true);
        // Provisional: the box may still be checked only because the reverse tab replaced grayed.
        SetRandomCaseRowEnabled(CheckBox1->Checked());
        CheckBox1->setText(kCaseForward);
        CheckBox2->setText(kReplaceForward);
        // Grayed, then reverse (checked), then back gives grayed again. If the user left the box
        // unchecked on the reverse tab, it stays unchecked. SetState also runs CheckBox1Click,
        // which now switches the random row off again; SetAllowGrayed(true) has to come first.
        if (CheckBox1->Checked() && savedCaseState_ == TCheckBoxState::Grayed) {
            CheckBox1->SetState(TCheckBoxState::Grayed);
        }
    }
}

void TFrmHlavni::CheckBox1Click() {
    // On the reverse tab the random row must stay disabled, although the box can be checked there
    // by the user or by tabsChange.
    if (tabs->TabIndex() != 0) return;
    SetRandomCaseRowEnabled(CheckBox1->Checked());
}

// Both change the source box as an edit, which one Ctrl+Z there takes back.
void TFrmHlavni::Button1Click() {
    Memo1->SetTextAsEdit(QString());
    // Not part of the source box's edit: undoing there brings back the source, not this result.
    Memo2->clear();
}

void TFrmHlavni::Button4Click() {
    const QString text = Memo2->Text();
    // Equal texts add no edit to the undo history. An empty result is not refused: it empties a
    // filled source box.
    if (text == Memo1->Text()) return;
    Memo1->SetTextAsEdit(text);
}

void TFrmHlavni::Button2Click() { Memo1->CopySelection(); }

void TFrmHlavni::Button3Click() { Memo2->CopySelection(); }

void TFrmHlavni::actOpravitExecute() {
    const QString text = Memo2->Text();
    if (text.isEmpty()) return;
    // The dictionary mode reads each word as typed and as the reverse rows
    // restore it, so it mends the source box's text with this tab's
    // "Nahradit znaky", as `kudrnej -r --fix` does; the result box's text has
    // lost what the rows damaged (taxikem, box) and the writer's emoticons.
    // The window goes on taking input meanwhile. A mend whose result box no
    // longer shows the text it replaces (after a new run, "Smaž texty" or
    // Ctrl+Z) is dropped.
    const bool rows = Settings().ReplaceCharacters;
    mend_->Start(Memo1->Text().toStdString(), rows, [this, text](const std::string& mended) {
        if (Memo2->Text() != text) return;
        const QString result = QString::fromStdString(mended);
        if (result == text) return;
        Memo2->SetTextAsEdit(result);
    });
}

void TFrmHlavni::UpdateFixAction() {
    // The mode restores Czech: there is Czech to restore only in what the
    // Dekudrnej tab's rules gave back, never in Kudrnej's chat output.
    actOpravit->setEnabled(tabs->TabIndex() == 1 && !mend_->Busy());
}

}  // namespace roz::window
