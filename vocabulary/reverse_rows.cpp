// SPDX-License-Identifier: MIT
// Built-in vocabulary: the rule rows and phrase lists exactly as the program ships them.
// Generated once from the vocabulary tables and kept as plain data; edit with care,
// every byte, every leading or trailing space and the row order are behaviour.
#include "vocabulary/vocabulary.h"

namespace roz::vocabulary {

// Repair rows, applied in this order by the reverse transformation. Every row has chance 1.
const std::array<Row, kReverseRowCount> kReverseRows = {{
    {"aaa", "á", 1},  // 1
    {"xd", "", 1},  // 2
    {"X", "ch", 1},  // 3
    {"hhh", "hahaha", 1},  // 4
    {"chchch", "x", 1},  // 5
    {"!!!", "!", 1},  // 6
    {"!!!!!!!!", "!", 1},  // 7
    {"cz", "č", 1},  // 8
    {".č", ".cz", 1},  // 9
    {"hv:", "hw:", 1},  // 10
    {"sv:", "sw:", 1},  // 11
    {"sv-", "sw-", 1},  // 12
    {"q", "kv", 1},  // 13
    {"ikv", "iq", 1},  // 14
    {"sh", "š", 1},  // 15
    {"eee", "é", 1},  // 16
    {"iii", "í", 1},  // 17
    {"ooo", "ó", 1},  // 18
    {"árz", "ář", 1},  // 19
    {"arz", "ař", 1},  // 20
    {"drz", "dř", 1},  // 21
    {"erz ", "eř ", 1},  // 22
    {"érz", "éř", 1},  // 23
    {"hrz", "hř", 1},  // 24
    {"krzu", "křu", 1},  // 25
    {"mrzízh", "mříž", 1},  // 26
    {"orz", "oř", 1},  // 27
    {"prz", "př", 1},  // 28
    {"trz", "tř", 1},  // 29
    {"yrz", "yř", 1},  // 30
    {"yyyrz", "ýř", 1},  // 31
    {"mocinky", "moc", 1},  // 32
    {"good", "dobrý", 1},  // 33
    {"řh", "rž", 1},  // 34
    {"rzek", "řek", 1},  // 35
    {"rzík", "rík", 1},  // 36
    {"udelá", "udělá", 1},  // 37
    {" uuu", " ú", 1},  // 38
    {" úu", " ú", 1},  // 39
    {" úuu", " ú", 1},  // 40
    {"$", "s", 1},  // 41
    {"uuu", "ů", 1},  // 42
    {"ůu", "ů", 1},  // 43
    {"ůuu", "ů", 1},  // 44
    {"w", "v", 1},  // 45
    {"the best of", "nejlepší z", 1},  // 46
    {"best ", "nejlepší ", 1},  // 47
    {"best!", "nejlepší!", 1},  // 48
    {"best,", "nejlepší,", 1},  // 49
    {"best.", "nejlepší.", 1},  // 50
    {"best-", "nejlepší-", 1},  // 51
    {"best/", "nejlepší/", 1},  // 52
    {"vvv", "www", 1},  // 53
    {"vifi", "wifi", 1},  // 54
    {"v3c", "w3c", 1},  // 55
    {"yyy", "ý", 1},  // 56
    {"zh", "ž", 1},  // 57
    {" voe", " vole", 1},  // 58
    {"jj", "jojo", 1},  // 59
    {".cz", ".cz", 1},  // 60
    {" verz", " verz", 1},  // 61
    {"ae", "ale", 1},  // 62
    {"ay", "aj", 1},  // 63
    {"ey", "ej", 1},  // 64
    {"ya", "ja", 1},  // 65
    {"ye", "je", 1},  // 66
    {"nejak", "nějak", 1},  // 67
    {"zdroy", "zdroj", 1},  // 68
    {"benkv", "benq", 1},  // 69
    {"skvl", "sql", 1},  // 70
    {" mj", " my", 1},  // 71
    {"úrzad", "úřad", 1},  // 72
    {"bourz", "bouř", 1},  // 73
    {"rzid", "řid", 1},  // 74
    {" de ", " jde ", 1},  // 75
    {"bud ", "buď ", 1},  // 76
    {"nvm", "nevím", 1},  // 77
    {"mena", "měna", 1},  // 78
    {"meny", "měny", 1},  // 79
    {"menou", "měnou", 1},  // 80
    {" me ", " mě ", 1},  // 81
    {" ted ", " teď ", 1},  // 82
    {"záym", "zájm", 1},  // 83
    {"zmrzline", "zmrzlině", 1},  // 84
    {":d", "", 1},  // 85
    {":-p", "", 1},  // 86
    {"milásek", "miláček", 1},  // 87
    {"verzen", "věřen", 1},  // 88
    {"kvuer", "quer", 1},  // 89
    {"i hate everyone!", "", 1},  // 90
    {"techto", "těchto", 1},  // 91
    {"veb", "web", 1},  // 92
    {"veta", "věta", 1},  // 93
    {"vety", "věty", 1},  // 94
    {"vetou", "větou", 1},  // 95
    {" =d", "", 1},  // 96
    {"fšecky", "všechny", 1},  // 97
    {"dovnload", "download", 1},  // 98
    {"zamen", "zaměň", 1},  // 99
    {"BOLINKÁ MĚ SRDÍÍČKÓOO", "", 1},  // 100
    {"brovser", "browser", 1},  // 101
    {" vec", " věc", 1},  // 102
    {" enom", " jenom", 1},  // 103
    {"mene", "měně", 1},  // 104
    {"álne", "álně", 1},  // 105
    {"dec", "děc", 1},  // 106
    {"ded", "děd", 1},  // 107
    {"dela", "děla", 1},  // 108
    {"dělb", "dělb", 1},  // 109
    {"ys", "js", 1},  // 110
    {"dt", "ďt", 1},  // 111
    {" at ", " ať ", 1},  // 112
    {"kakám", "seru", 1},  // 113
    {"kjs", "kys", 1},  // 114
    {"árz", "ař", 1},  // 115
    {"plne", "plně", 1},  // 116
    {"vedel", "věděl", 1},  // 117
    {"mest", "měst", 1},  // 118
    {"verzej", "veřej", 1},  // 119
    {"čne", "čně", 1},  // 120
    {"vne", "vně", 1},  // 121
    {"menil", "měnil", 1},  // 122
    {"proste", "prostě", 1},  // 123
    {"kakan", "sran", 1},  // 124
    {"uy", "uj", 1},  // 125
    {"ůy", "ůj", 1},  // 126
    {"yá", "já", 1},  // 127
    {"oyi", "oji", 1},  // 128
    {"rozumel", "rozuměl", 1},  // 129
    {"lovísk", "mil", 1},  // 130
    {"rzíc", "říc", 1},  // 131
    {"vedo", "vědo", 1},  // 132
    {"veda", "věda", 1},  // 133
    {"yin", "jin", 1},  // 134
    {" yi", " ji", 1},  // 135
    {"upe ", "úplně ", 1},  // 136
    {"svet", "svět", 1},  // 137
    {"věte", "větě", 1},  // 138
    {"telo", "tělo", 1},  // 139
    {"merz", "měř", 1},  // 140
    {"ajoy", "ahoj", 1},  // 141
    {"<3", "", 1},  // 142
    {"</3", "", 1},  // 143
    {"můck", "", 1},  // 144
    {"můuck", "", 1},  // 145
    {"můůck", "", 1},  // 146
    {"ickv", "icq", 1},  // 147
    {"nekd", "někd", 1},  // 148
    {"pomerne", "poměrně", 1},  // 149
    {"deti", "děti", 1},  // 150
    {"detsk", "dětsk", 1},  // 151
    {"pozornuj", "pozorňuj", 1},  // 152
    {"hůrz", "hůř", 1},  // 153
    {"ntne", "ntně", 1},  // 154
    {"nutne", "nutně", 1},  // 155
    {"v8e", "vejte", 1},  // 156
    {"b8", "bejt", 1},  // 157
    {"sk8", "skate", 1},  // 158
    {"mjsl", "mysl", 1},  // 159
    {"radeji", "raději", 1},  // 160
    {"povedn", "povědn", 1},  // 161
    {"xd", "", 1},  // 162
    {" vole,", ",", 1},  // 163
    {" te,", " Tě,", 1},  // 164
    {" te ", " Tě ", 1},  // 165
    {" te!", " Tě!", 1},  // 166
    {"mrte", "mrtě", 1},  // 167
    {"rzez", "řez", 1},  // 168
    {" ete ", " ještě ", 1},  // 169
    {"yi", "ji", 1},  // 170
    {"kdj", "kdy", 1},  // 171
    {"strašne", "strašně", 1},  // 172
    {"otevrzen", "otevřen", 1},  // 173
    {"hodne", "hodně", 1},  // 174
    {" me,", " mě,", 1},  // 175
    {" me.", " mě.", 1},  // 176
    {" me!", " mě!", 1},  // 177
    {"člove", "člově", 1},  // 178
    {"košišt", "kočk", 1},  // 179
    {"vžled", "vzhled", 1},  // 180
    {"špatne", "špatně", 1},  // 181
    {"černe", "černě", 1},  // 182
    {"ješte", "ještě", 1},  // 183
    {"menit", "měnit", 1},  // 184
    {"aspon", "alespoň", 1},  // 185
    {"kapišt", "kapičk", 1},  // 186
    {"itelne", "itelně", 1},  // 187
    {"stejne", "stejně", 1},  // 188
    {"doted", "doteď", 1},  // 189
    {"TOE VODVAZZZ VOLE!", "", 1},  // 190
    {"fff", "f", 1},  // 191
    {"sss", "s", 1},  // 192
    {"xxx", "x", 1},  // 193
    {"zzz", "z", 1},  // 194
    {"pls", "prosím", 1},  // 195
    {"plsss", "prosím", 1},  // 196
    {"vjst", "vyst", 1},  // 197
    {"chtel", "chtěl", 1},  // 198
    {" telo", " tělo", 1},  // 199
    {" tela ", " těla ", 1},  // 200
    {" tely ", " těly ", 1},  // 201
    {"karolíne", "karolíně", 1},  // 202
    {"míste", "místě", 1},  // 203
    {"svedč", "svědč", 1},  // 204
    {"svedek", "svědek", 1},  // 205
    {"svedk", "svědk", 1},  // 206
    {"od nej.", "od něj.", 1},  // 207
    {"od nej,", "od něj,", 1},  // 208
    {"od nej!", "od něj!", 1},  // 209
    {"z nej.", "z něj.", 1},  // 210
    {"z nej,", "z něj,", 1},  // 211
    {"z nej!", "z něj!", 1},  // 212
    {"yo,", "jo,", 1},  // 213
    {"yo.", "jo.", 1},  // 214
    {"yo!", "jo!", 1},  // 215
    {"nekolik", "několik", 1},  // 216
    {"rzed", "řed", 1},  // 217
    {" o_o ", "", 1},  // 218
    {"dejin", "dějin", 1},  // 219
    {"sneh", "sněh", 1},  // 220
    {"beh", "běh", 1},  // 221
    {"yíz", "jíz", 1},  // 222
    {"ptz", "protože", 1},  // 223
    {"žoršil", "zhoršil", 1},  // 224
    {"dve ", "dvě ", 1},  // 225
    {"hode", "hodě", 1},  // 226
    {"rapidne", "rapidně", 1},  // 227
    {"videt", "vidět", 1},  // 228
    {" videl", " viděl", 1},  // 229
    {"smer", "směr", 1},  // 230
    {"pravde", "pravdě", 1},  // 231
    {"pozde", "pozdě", 1},  // 232
    {"deje", "děje", 1},  // 233
    {"venov", "věnov", 1},  // 234
    {"rzíz", "říz", 1},  // 235
    {"rzsd", "řsd", 1},  // 236
    {"vetš", "větš", 1},  // 237
    {"ymén", "jmén", 1},  // 238
    {" & ", " & ", 1},  // 239
    {"i am diyng! život je na nic", "", 1},  // 240
    {"kořo", "korzo", 1},  // 241
    {"kořet", "korzet", 1},  // 242
    {"šírz", "šíř", 1},  // 243
    {"spev", "spěv", 1},  // 244
    {"pomer", "poměr", 1},  // 245
    {"práve", "právě", 1},  // 246
    {"pacite", "pacitě", 1},  // 247
    {"alespon", "alespoň", 1},  // 248
    {"aspon", "aspoň", 1},  // 249
    {"rožod", "rozhod", 1},  // 250
    {"voy", "voj", 1},  // 251
    {" síte", " sítě", 1},  // 252
    {"emo je nejlepší!!!", "", 1},  // 253
    {" síte", " sítě", 1},  // 254
    {"MTMMMMMR", "", 1},  // 255
    {"....", "...", 1},  // 256
    {"MILUJU EMO!!!!!!", "", 1},  // 257
    {"abjs", "abys", 1},  // 258
    {"detí", "dětí", 1},  // 259
    {"předmet", "předmět", 1},  // 260
    {"námet", "námět", 1},  // 261
    {"TOKIO HOTEL RULEZ!", "", 1},  // 262
    {"VOLE NEVÍÍÍŠ!", "", 1},  // 263
    {" :-/ ", "", 1},  // 264
    {"!!!!", "!", 1},  // 265
    {"ZORBÍŠEK JE NEJLEPŠÍ!!!", "", 1},  // 266
    {"bydlište", "bydliště", 1},  // 267
    {"rzeh", "řeh", 1},  // 268
    {"klásnoušk", "krásn", 1},  // 269
    {"dobe", "době", 1},  // 270
    {"chtej", "chtěj", 1},  // 271
    {"zvlášt ", "zvlášť ", 1},  // 272
    {"kterzí", "kteří", 1},  // 273
    {"verzím", "věřím", 1},  // 274
    {"verzíš", "věříš", 1},  // 275
    {"verzíte", "věříte", 1},  // 276
    {"verzte", "věřte", 1},  // 277
    {"zpet", "zpět", 1},  // 278
    {"zvlášt ", "zvlášť ", 1},  // 279
    {"užiy", "užij", 1},  // 280
    {"určite", "určitě", 1},  // 281
    {"hodne", "hodně", 1},  // 282
    {"vřene", "vřeně", 1},  // 283
    {"hodne", "hodně", 1},  // 284
    {"v nem", "v něm", 1},  // 285
    {"k nemu", "k němu", 1},  // 286
    {"volbe", "volbě", 1},  // 287
    {"krzes", "křes", 1},  // 288
    {"křestan", "křesťan", 1},  // 289
    {"pomnel", "pomněl", 1},  // 290
    {"katerzin", "kateřin", 1},  // 291
    {"eřine", "eřině", 1},  // 292
    {"vodne", "vodně", 1},  // 293
    {"yí", "jí", 1},  // 294
    {"vrzít", "vřít", 1},  // 295
    {"melo ", "mělo ", 1},  // 296
    {"rzad", "řad", 1},  // 297
    {"krome", "kromě", 1},  // 298
    {"vj", "vy", 1},  // 299
    {"povedet", "povědět", 1},  // 300
    {"h8m", "hejtm", 1},  // 301
    {"méne", "méně", 1},  // 302
    {"osobne", "osobně", 1},  // 303
    {"šoyd", "šojd", 1},  // 304
    {"sdel", "sděl", 1},  // 305
    {"rzeš", "reš", 1},  // 306
    {"dekuj", "děkuj", 1},  // 307
    {"většine", "většině", 1},  // 308
    {"8e", "ejte", 1},  // 309
    {"desive", "děsivé", 1},  // 310
    {"vlivnuj", "vlivňuj", 1},  // 311
    {"poy", "poj", 1},  // 312
    {"případe", "případě", 1},  // 313
    {"povída", "říka", 1},  // 314
    {"děcim", "decim", 1},  // 315
    {"poďtrž", "podtrž", 1},  // 316
    {"rzád", "řád", 1},  // 317
    {"rožran", "rozhran", 1},  // 318
    {"gatevaj", "gateway", 1},  // 319
    {"sjst", "syst", 1},  // 320
    {"boyte", "bojte", 1},  // 321
    {"fakv", "faq", 1},  // 322
    {"pekn", "pěkn", 1},  // 323
    {"jiste", "jistě", 1},  // 324
    {"kua", "kurva", 1},  // 325
    {"stež", "stěž", 1},  // 326
    {"knuč", "kňuč", 1},  // 327
    {"štene", "štěně", 1},  // 328
    {"kakáček", "prdel", 1},  // 329
    {"ch_ch", "", 1},  // 330
    {"UMÍRÁM, ŽIVOT JE NA HOVNO!", "", 1},  // 331
    {"hovínko", "hovno", 1},  // 332
    {"vyyde", "vyjde", 1},  // 333
    {"vsechn", "všechn", 1},  // 334
    {" mlsne", " mlsně", 1},  // 335
    {"hospodař", "hospodář", 1},  // 336
    {"srdíčko", "srdce", 1},  // 337
    {"evrz", "evř", 1},  // 338
    {"očičko", "oko", 1},  // 339
    {"seš hustej! mega vole!", "", 1},  // 340
    {"hajat", "spát", 1},  // 341
    {"moe", "moje", 1},  // 342
    {"toe", "to je", 1},  // 343
    {"coe", "co je", 1},  // 344
    {"nigdy", "nikdy", 1},  // 345
    {"néni", "není", 1},  // 346
    {"tvoe", "Tvoje", 1},  // 347
    {"o_o", "", 1},  // 348
    {"x_x", "", 1},  // 349
    {"^_^", "", 1},  // 350
    {"srdíčkó", "srdce", 1},  // 351
    {"smes", "směs", 1},  // 352
    {"death", "smrt", 1},  // 353
    {"chot", "choť", 1},  // 354
    {"chote", "chotě", 1},  // 355
    {"šampan", "šampaň", 1},  // 356
    {"žruba", "zhruba", 1},  // 357
    {"meli", "měli", 1},  // 358
    {"mely", "měly", 1},  // 359
    {"varr", "warr", 1},  // 360
    {"vezení", "vězení", 1},  // 361
    {"vezen", "vězeň", 1},  // 362
    {"otehotnel", "otěhotněl", 1},  // 363
    {"případne", "případně", 1},  // 364
    {"ve veku", "ve věku", 1},  // 365
    {"tehot", "těhot", 1},  // 366
    {"jištuj", "jisťuj", 1},  // 367
    {" vědoucí", " vedoucí", 1},  // 368
    {"fšl", "fs hl", 1},  // 369
    {"hlavička", "hlava", 1},  // 370
    {"snatk", "sňatk", 1},  // 371
    {"silnen", "silněn", 1},  // 372
    {"ekte", "ektě", 1},  // 373
    {"nedel", "neděl", 1},  // 374
    {"zemrz", "zemř", 1},  // 375
    {"vymrze", "vymře", 1},  // 376
    {"mrzi", "mři", 1},  // 377
    {"vymrzí", "vymří", 1},  // 378
    {"ůstoy", "ůstoj", 1},  // 379
    {"kancelař", "kancelář", 1},  // 380
    {"zdenk", "zdeňk", 1},  // 381
    {"veřejnov", "veřejňov", 1},  // 382
    {"znaměn", "znamen", 1},  // 383
    {"kakáčka", "prdele", 1},  // 384
    {"mrtě tě mucinkám pičo!", "", 1},  // 385
    {"th ", "t ", 1},  // 386
    {"m tele", "m těle", 1},  // 387
    {"vašington", "washington", 1},  // 388
    {"dobrze", "dobře", 1},  // 389
    {" vode", " vodě", 1},  // 390
    {"volnuj", "volňuj", 1},  // 391
    {"stupne", "stupně", 1},  // 392
    {"nektěr", "někter", 1},  // 393
    {"zorbíšek je nejlepší!", "", 1},  // 394
    {"odev", "oděv", 1},  // 395
    {"sledne", "sledně", 1},  // 396
    {"áe", "ále", 1},  // 397
    {"pušten", "puštěn", 1},  // 398
    {"vážne", "vážně", 1},  // 399
    {"neco", "něco", 1},  // 400
    {"zrzel", "zřel", 1},  // 401
    {"ástroy", "ástroj", 1},  // 402
    {"ístroy", "ístroj", 1},  // 403
    {"ústroy", "ústroj", 1},  // 404
    {"ýstroy", "ýstroj", 1},  // 405
    {"tište", "tiště", 1},  // 406
    {"vádej", "váděj", 1},  // 407
    {"išt ", "išť ", 1},  // 408
}};

}  // namespace roz::vocabulary
