// SPDX-License-Identifier: MIT
// Places mending/data/word_counts.tsv in the program's read-only data, between
// roz_word_counts_begin and roz_word_counts_end (ROZ_WORD_COUNTS_FILE is its
// path, set by the build).
__asm__(
    ".section .rodata\n"
    ".global roz_word_counts_begin\n"
    "roz_word_counts_begin:\n"
    ".incbin \"" ROZ_WORD_COUNTS_FILE
    "\"\n"
    ".global roz_word_counts_end\n"
    "roz_word_counts_end:\n"
    ".byte 0\n"
    ".previous\n");
