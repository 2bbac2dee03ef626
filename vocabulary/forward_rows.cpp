// SPDX-License-Identifier: MIT
// Built-in vocabulary: the rule rows and phrase lists exactly as the program ships them.
// Generated once from the vocabulary tables and kept as plain data; edit with care,
// every byte, every leading or trailing space and the row order are behaviour.
#include "vocabulary/vocabulary.h"

namespace roz::vocabulary {

// Forward rows, applied in this order by the forward transformation.
const std::array<Row, kForwardRowCount> kForwardRows = {{
    {"v", "w", 1},  // 1
    {"!", "!!!", 1},  // 2
    {"ú", "uuu", 1},  // 3
    {"kw", "q", 1},  // 4
    {"ů", "uuu", 1},  // 5
    {"č", "cz", 1},  // 6
    {"j", "y", 1},  // 7
    {"š", "sh", 1},  // 8
    {"ž", "zh", 1},  // 9
    {"á", "aaa", 1},  // 10
    {"é", "eee", 1},  // 11
    {"eyt", "8", 1},  // 12
    {"ř", "rz", 1},  // 13
    {"í", "iii", 1},  // 14
    {"ý", "yyy", 1},  // 15
    {"ó", "ooo", 1},  // 16
    {"ě", "e", 1},  // 17
    {"ť", "t", 1},  // 18
    {"ň", "n", 1},  // 19
    {"ä", "a", 1},  // 20
    {"ë", "e", 1},  // 21
    {"ö", "o", 1},  // 22
    {"ü", "u", 1},  // 23
    {"ľ", "l", 1},  // 24
    {"ŕ", "r", 1},  // 25
    {"ĺ", "l", 1},  // 26
    {"ô", "o", 1},  // 27
    {"ł", "l", 1},  // 28
    {"ş", "s", 1},  // 29
    {"ç", "c", 1},  // 30
    {"ü", "u", 1},  // 31
    {"ć", "c", 1},  // 32
    {"ś", "s", 1},  // 33
    {"ź", "z", 1},  // 34
    {"ń", "n", 1},  // 35
    {"ä", "a", 1},  // 36
    {"ë", "e", 1},  // 37
    {"ö", "o", 1},  // 38
    {"ü", "u", 1},  // 39
    {". ", " =D. ", 7},  // 40
    {", ", " woe, ", 5},  // 41
    {", ", " kua, ", 3},  // 42
    {"to yo", "tj", 1},  // 43
    {"to ano", "tj", 1},  // 44
    {"srdce", "srdiiiczkooo", 1},  // 45
    {"spaaat", "hajat", 2},  // 46
    {"spinkat", "hajinkat", 1},  // 47
    {"spinka", "hajinka", 1},  // 48
    {"spinkaaa", "hayinkaaa", 1},  // 49
    {"howno", "howiiinkooo", 1},  // 50
    {"polibek", "muckaaaniii", 1},  // 51
    {"liiibaaaniii", "mucinkaaaniii", 1},  // 52
    {"dobryyy", "good", 1},  // 53
    {"picz", "piczk", 1},  // 54
    {"prdel ", "kakaaaczek ", 1},  // 55
    {"prdel,", "kakaaaczek,", 1},  // 56
    {"prdel.", "kakaaaczek.", 1},  // 57
    {"prdel!", "kakaaaczek!", 1},  // 58
    {"do prdele", "do kakaaaczka", 1},  // 59
    {"v prdeli", "v kakaaaczku", 1},  // 60
    {"prdeliii", "kakaaaczkem", 1},  // 61
    {"dobry", "good", 1},  // 62
    {"piwo", "piiivo", 1},  // 63
    {"mimochodem", "btw", 1},  // 64
    {"diiik.", "thx.", 1},  // 65
    {"diiiky.", "thx.", 1},  // 66
    {"diiik!", "thx!!!", 1},  // 67
    {"diiiky!", "thx!!!", 1},  // 68
    {"diiik,", "thx,", 1},  // 69
    {"diiiky,", "thx,", 1},  // 70
    {"dekuju", "thx", 1},  // 71
    {"dekuji.", "thx.", 1},  // 72
    {"mrdka", "mrdaaanek", 1},  // 73
    {"mrdky", "mrdaaanky", 1},  // 74
    {"mrdkou", "mrdaaanekm", 1},  // 75
    {"mrdkami", "mrdaaankama", 1},  // 76
    {"mrdkma", "mrdaaankama", 1},  // 77
    {"kraaaw", "klawisht", 1},  // 78
    {"koza", "koziczka", 1},  // 79
    {"kozy", "koziczky", 1},  // 80
    {"kozataaa", "koziczkataaa", 1},  // 81
    {" moc ", " mocinky ", 1},  // 82
    {" uuuplne ", " upe ", 1},  // 83
    {" uplne ", " upe ", 1},  // 84
    {"wole ", "woe ", 1},  // 85
    {" ano", " jj", 1},  // 86
    {"newiiim", "nwm", 1},  // 87
    {"newim", "nwm", 1},  // 88
    {" ty vole", " twe", 1},  // 89
    {" ty woe", " twe", 1},  // 90
    {"milaaacz", "milaaash", 1},  // 91
    {"miluy", "lowiiiskuy", 1},  // 92
    {"milov", "lowiiiskow", 1},  // 93
    {"neylepshiii ", "best ", 1},  // 94
    {"promin ", "sry ", 1},  // 95
    {"prominte", "soracz", 1},  // 96
    {"ď", "d", 1},  // 97
    {"smrt ", "death ", 1},  // 98
    {"kurva", "kua", 1},  // 99
    {"protoze", "ptz", 1},  // 100
    {"protozhe", "ptz", 1},  // 101
    {"kurwa", "kua", 1},  // 102
    {"prosim", "pllls ", 1},  // 103
    {"prosiiim", "pls ", 1},  // 104
    {"pawou", "pabou", 1},  // 105
    {"huste", "cool", 1},  // 106
    {"husteee", "cool", 1},  // 107
    {"hustyyy", "cool", 1},  // 108
    {" oka ", " kukucz ", 1},  // 109
    {" oka,", " kukucz,", 1},  // 110
    {" oka.", " kukucz.", 1},  // 111
    {" oka!", " kukucz!", 1},  // 112
    {"koczk", "koshisht", 1},  // 113
    {"prase", "prasaaatko", 1},  // 114
    {"sran", "kakan", 1},  // 115
    {"seru", "kakaaam", 1},  // 116
    {"spaaat", "dadynkat", 1},  // 117
    {"spi ", "dadynkej ", 1},  // 118
    {"draaat", "dlaaat", 3},  // 119
    {"czay ", "czayiczek ", 1},  // 120
    {"puuuydu", "pudu", 1},  // 121
    {"boliii", "bolinkaaa", 1},  // 122
    {"zorb ", "zorbiiishek ", 1},  // 123
    {"bolest.", "bebiiiczkooo.", 1},  // 124
    {"bolest,", "bebiii,", 1},  // 125
    {"bolest!", "bebiii!!!", 1},  // 126
    {"bolestiw", "bebiiiczkow", 1},  // 127
    {"ale ", "ae ", 1},  // 128
    {"ale ", "aue ", 1},  // 129
    {"wolat", "telefooonowat", 1},  // 130
    {"kunda", "kundiczkaaa", 1},  // 131
    {"czuuuraaak", "czuuulaaaczek", 1},  // 132
    {"moye", "moe", 1},  // 133
    {"twoye", "twoe", 1},  // 134
    {"kamaraaad", "kaaamosh", 1},  // 135
    {"tedy ", "teda ", 1},  // 136
    {"peysek", "pesaaaczek", 1},  // 137
    {"aaaczci", "aaashci", 1},  // 138
    {"trochu", "kapishtu", 1},  // 139
    {"troshku", "kapishtu", 1},  // 140
    {"trocha", "kapishta", 1},  // 141
    {"troshka", "kapishta", 1},  // 142
    {"polshtaaarz ", "bucliiik ", 1},  // 143
    {"polshtaaarzo", "bucliiiko", 1},  // 144
    {"polshtaaarze ", "bucliiiky ", 1},  // 145
    {"polshtaaarzem ", "bucliiikem ", 1},  // 146
    {"polshtaaarzi", "bucliiiku", 1},  // 147
    {"polshtaaarzema", "bucliiikama", 1},  // 148
    {"polshtaaarzemi", "bucliiikama", 1},  // 149
    {"perzin", "perzink", 1},  // 150
    {" ucho", " oushko", 1},  // 151
    {" ushi", " oushka", 1},  // 152
    {" ushat", " oushkat", 1},  // 153
    {" ucha", " ouszka", 1},  // 154
    {"ruuuzhow", "ruuuzhowouck", 1},  // 155
    {"slowniiik ", "slowniiiczek ", 1},  // 156
    {"slowniiiku", "slowniiiczku", 1},  // 157
    {"slowniiikuuu", "slowniiiczkuuu", 1},  // 158
    {"slowniiiky", "slowniiiczky", 1},  // 159
    {"slowniiikem", "slowniiiczkem", 1},  // 160
    {"slowniiikama", "slowniiiczkama", 1},  // 161
    {"hezk", "klaaasnoushk", 1},  // 162
    {"eugeot ", "ezhotek ", 1},  // 163
    {"rabant", "laaabik", 1},  // 164
    {"kraaaw", "klawishk", 1},  // 165
    {"yenom", "enom", 1},  // 166
    {"pouze", "enom", 1},  // 167
    {"zhaaarowk", "zhaaarowiczk", 1},  // 168
    {"zhaaarziwk", "zhaaarziweczk", 1},  // 169
    {"wyyyboyk", "wyyyboycziczk", 1},  // 170
    {"ymenuyi se", "nadaaaway mi", 1},  // 171
    {"ymenuyu se", "nadaaaway mi", 1},  // 172
    {"ymenuyiii se", "nadaaaway yim", 1},  // 173
    {"ymenuyou se", "nadaaaway yim", 1},  // 174
    {"ahoy", "ayoy", 1},  // 175
    {"hlawa", "hlawiczka", 1},  // 176
    {"hlawo", "hlawiczko", 1},  // 177
    {"hlawy", "hlawiczky", 1},  // 178
    {"x", "xxx", 1},  // 179
    {"hahaha", "hhh", 1},  // 180
    {"ch", "x", 1},  // 181
    {"to ye", "toe", 1},  // 182
    {"nikdy", "nigdy", 1},  // 183
    {"neniii", "neeeni", 1},  // 184
    {"co ye", "coe", 1},  // 185
    {"t ", "th ", 1},  // 186
}};

}  // namespace roz::vocabulary
