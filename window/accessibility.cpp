// SPDX-License-Identifier: MIT
#include "window/accessibility.h"

#include <QToolButton>
#include <initializer_list>

#include "window/UHlavni.h"

namespace roz::window {

namespace {

// One row of the table in NameControls. The control pointer is borrowed from the window, and an
// empty string means the matching setter is not called.
struct Spoken {
    QWidget* control;
    QString name;         // empty: the caption, as the toolkit reads it
    QString description;  // empty: none
};

// Qt gives the strip's hidden scroll buttons these object names.
const char* const kScrollLeft = "ScrollLeftButton";
const char* const kScrollRight = "ScrollRightButton";

}  // namespace

// Reads the control pointers straight from the window and dereferences them unchecked, so it must
// run after they have all been created. It sets fixed texts and buddies, so a second call would
// give the same result.
void NameControls(TFrmHlavni& w) {
    // Shared by both number fields, since neither makes sense without the other. As worded, with M
    // = 2 a draw of 3 gives 3 + 1 = 4, a multiple of 2, so the character is lower case; a draw of
    // 2 gives 3, which is not.
    const QString randomCase = QStringLiteral(
        "Náhodná velikost písmen: znak bude malý, když random(N) + 1 je násobkem M.");
    const std::initializer_list<Spoken> controls = {
        // The strip itself says the selected tab's caption, and each tab its own.
        {w.tabs, QStringLiteral("Směr převodu"),
         QStringLiteral("Kudrnej přepíše český text do chatovacího stylu, Dekudrnej takový text "
                        "vrátí do češtiny.")},
        {w.Memo1, QStringLiteral("Zdrojový text"),
         QStringLiteral("Text k převodu. Ctrl+Enter jej převede jako tlačítko převodu.")},
        {w.Memo2, QStringLiteral("Výsledný text"),
         QStringLiteral("Výsledek převodu, jen pro čtení. Na kartě Dekudrnej opraví F7 češtinu "
                        "slovníkem.")},
        {w.GroupBox1, QStringLiteral("Nastavení programu"), {}},
        // The caption changes its letter case with the direction; the name
        // stays readable.
        {w.CheckBox1, QStringLiteral("Změnit velikost znaků"),
         QStringLiteral("Šedé: střídá velká a malá písmena; zaškrtnuté: náhodně podle N a M; "
                        "nezaškrtnuté: beze změny. Na kartě Dekudrnej zaškrtnuté převede text "
                        "nejdřív na malá písmena.")},
        {w.SpinEdit1, QStringLiteral("N, rozsah náhody"), randomCase},
        {w.SpinEdit2, QStringLiteral("M, dělitel"), randomCase},
        {w.CheckBox2,
         {},
         QStringLiteral("Nahradí písmena a skupiny písmen podle tabulky pravidel.")},
        {w.CheckBox4, {}, QStringLiteral("Připojí na konec hloupou větu; jen na kartě Kudrnej.")},
        {w.CheckBox3, {}, QStringLiteral("Připojí na konec smajlík; jen na kartě Kudrnej.")},
        {w.btnpreloz,
         {},
         QStringLiteral(
             "Převede zdrojový text do výsledného; ve zdrojovém textu také Ctrl+Enter.")},
        {w.Button1, {}, QStringLiteral("Vyprázdní zdrojový i výsledný text.")},
        {w.Button4, {}, QStringLiteral("Výsledný text se stane zdrojovým pro další převod.")},
        {w.Button2, {}, QStringLiteral("Zkopíruje výběr ze zdrojového textu do schránky.")},
        {w.Button3, {}, QStringLiteral("Zkopíruje výběr z výsledného textu do schránky.")},
    };
    for (const Spoken& spoken : controls) {
        // Skipping empty strings keeps the caption as the spoken name: CheckBox2 gets only a
        // description here, while GroupBox1 gets only a name.
        if (!spoken.name.isEmpty()) spoken.control->setAccessibleName(spoken.name);
        if (!spoken.description.isEmpty())
            spoken.control->setAccessibleDescription(spoken.description);
    }
    // A buddy ties the label to its field for assistive tools. Label3 gets none because it only
    // closes the expression after SpinEdit2.
    w.Label4->setBuddy(w.Memo1);
    w.Label5->setBuddy(w.Memo2);
    w.Label1->setBuddy(w.SpinEdit1);
    w.Label2->setBuddy(w.SpinEdit2);
    // The scroll buttons are reached by searching the strip's children, as the window holds no
    // pointers to them. A tool button matching neither name is left as it is, so a changed object
    // name would go unnoticed.
    for (QToolButton* button : w.tabs->Strip()->findChildren<QToolButton*>()) {
        if (button->objectName() == QLatin1String(kScrollLeft)) {
            button->setAccessibleName(QStringLiteral("Posunout karty doleva"));
        } else if (button->objectName() == QLatin1String(kScrollRight)) {
            button->setAccessibleName(QStringLiteral("Posunout karty doprava"));
        }
    }
}

}  // namespace roz::window
