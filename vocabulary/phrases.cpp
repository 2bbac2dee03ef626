// SPDX-License-Identifier: MIT
// Built-in vocabulary: the rule rows and phrase lists exactly as the program ships them.
// Generated once from the vocabulary tables and kept as plain data; edit with care,
// every byte, every leading or trailing space and the row order are behaviour.
#include "vocabulary/vocabulary.h"

namespace roz::vocabulary {

// Closing phrases; each begins with exactly one space. " MTMMMMMR" stands twice on purpose.
const std::array<std::string_view, kBabbleCount> kBabble = {{
    " *MmuuUciky*",  // 1
    " *LoVE**",  // 2
    " PeACE!!",  // 3
    " ***MUCK***",  // 4
    " DiE!!! ZiWOT jE NAnIc",  // 5
    " ToKiO HOtEL rULezZz",  // 6
    " ZoRBísEk Ye bEsT",  // 7
    " FšEckY WáS MiLIskUjU",  // 8
    " YsEm dĚsnĚ dáÁáRk a ÍvL",  // 9
    " WoDWazzz!!!",  // 10
    " pAk Mi PíÍísni",  // 11
    " i hATe EWeryOne",  // 12
    " whATs uPP??? hEEE?",  // 13
    " ySi hUstEy!!! mEgA!",  // 14
    " mRTě tĚ láFUyU!",  // 15
    " MTMMMMMR",  // 16
    " BoLiNQá mNE sRdíczZqO </3 :\\(",  // 17
    " MuCkiNg :-***",  // 18
    " loVÍsKuJu  sExÍíK !! :-**",  // 19
    " *MuUuUcK*",  // 20
    " *LoWe*",  // 21
    " *KiSs*",  // 22
    " Emo Ye BeSt!!!!!",  // 23
    " UmIiIrAaAm, ZhiWOT jE Na hOwNo!!!",  // 24
    " ToKiO HoTeL RuLezZz!!!",  // 25
    " ZoRbIiIsHeK Ye BeSt!",  // 26
    " FsHeCkY WaAaS LoWiIiSkUyU!",  // 27
    " YsEm UpE DaAaRk A IiIwL!!!",  // 28
    " Toe WoDWazZz Woe!!!",  // 29
    " WoE NeWiIiIiIiIiSh!!!!!!!!!!",  // 30
    " i hATe EWeRyOnE!!!",  // 31
    " NeMaAa NeKdO ZhIlEtKu?",  // 32
    " SeSh hUstEy!!! mEgA WoE!",  // 33
    " MrTe Te MuCiNkAaAm PiCzO!",  // 34
    " MTMMMMMR",  // 35
    " BoLiNkAaA Me SrDiIiIiIcZkOoOoO </3 :\\(",  // 36
    " <3 :-***",  // 37
    " loWiIisKuYu EmO!!! :-**",  // 38
    " YaAa Se PoDrZiIiZnU!!! :((((",  // 39
    " SmUtNiIiIiIiIiIiM!!!!!!!!!!!! :((((((((",  // 40
    " NiKdO Me NeMaAa LaAaAaAaD!!!!!! :((((((",  // 41
}};

// Closing smileys; each begins with exactly one space.
const std::array<std::string_view, kSmileyCount> kSmileys = {{
    " :-***",  // 1
    " :**",  // 2
    " =**",  // 3
    " =)))",  // 4
    " ;-**",  // 5
    " :(((((",  // 6
    " =o(((",  // 7
    " X_x",  // 8
    " =(",  // 9
    " =)",  // 10
    " ;-*",  // 11
    " O_o",  // 12
    " ^_^",  // 13
    " <3",  // 14
    " xD",  // 15
    " :-/",  // 16
    " </3",  // 17
}};

}  // namespace roz::vocabulary
