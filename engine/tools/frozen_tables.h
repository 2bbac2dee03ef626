// SPDX-License-Identifier: MIT
// The automata of the built-in vocabulary as constant data, generated at
// build time by freeze_tables (engine/tools/freeze_tables.cpp) with the
// engine's own builder. kudrnej hands them to the engine before it compiles a table, so
// that a run neither builds them nor touches their pages before it walks
// them; any other automaton is built as before.
//
//   roz::UseFrozenTables();  // first thing in main
#pragma once

namespace roz {

// Lets every automaton of the built-in tables take its frozen tables
// (detail::Automaton::UseFrozen). Call before any thread starts.
void UseFrozenTables() noexcept;

}  // namespace roz
