#pragma once
// The charges of a module script's library calls. The instruction budget counts interpreter
// steps, so a library function that loops in C counts as one step however long it runs. Each
// function whose C work grows with an argument is replaced in the sandbox by a wrapper that
// charges that work to the call's budget (ModuleScript::charge) before the library does it:
// bytes scanned at one instruction per ModuleScript::kBytesPerInstruction, elements moved,
// compared or pushed at one instruction each, pattern matching its worst case (pattern_cost.hpp).
// Bytes the library builds are charged where they are allocated, not here.

typedef struct lua_State lua_State;

namespace platform {

// Replaces the costly functions of the string, table and utf8 libraries, and tonumber, in the
// global table on top of the stack.
void chargeLibraries(lua_State* state);

}  // namespace platform
