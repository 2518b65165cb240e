#include "platform/movie/library_charges.hpp"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/movie/module_script.hpp"
#include "platform/movie/pattern_cost.hpp"

// Lua reports errors with longjmp, which skips C++ destructors: in the functions below every
// call that may raise a Lua error happens while no object with a destructor is alive. Each
// wrapper checks the arguments its charge reads as the library would, so that a wrong argument
// is reported under the function's own name; the rest it leaves to the library.

namespace platform {

namespace {

using Charge = ModuleScript::Charge;

// string.rep of an empty string and table.move over an empty range were once refused past this
// count; the refusal keeps its message, the charges now bound what is under it.
constexpr lua_Unsigned kMaxRepeat = 1u << 24;

void charge(lua_State* state, double instructions, Charge kind = Charge::Library) {
  ModuleScript::charge(state, instructions, kind);
}

double bytes(double count) {
  return count / ModuleScript::kBytesPerInstruction;
}

// Elements from `from` to `to`, both included.
double span(lua_Integer from, lua_Integer to) {
  return to >= from ? static_cast<double>(to) - static_cast<double>(from) + 1 : 0;
}

// The length of s[i..j] as the library clamps it; negative positions count from the end.
double slice(std::size_t length, lua_Integer i, lua_Integer j) {
  auto at = [length](lua_Integer pos) -> double {
    if (pos >= 0) return static_cast<double>(pos);
    if (static_cast<lua_Unsigned>(-(pos + 1)) >= length) return 0;
    return static_cast<double>(length) + static_cast<double>(pos) + 1;
  };
  double from = std::max(at(i), 1.0);
  double to = std::min(at(j), static_cast<double>(length));
  return to >= from ? to - from + 1 : 0;
}

double stringArguments(lua_State* state, int first) {
  double total = 0;
  for (int i = first, top = lua_gettop(state); i <= top; ++i)
    if (lua_type(state, i) == LUA_TSTRING) total += static_cast<double>(lua_rawlen(state, i));
  return total;
}

// The library function in upvalue 1, run as if it had been called itself: on the same stack, so
// that the errors it raises name the function the script called.
int forward(lua_State* state) {
  return lua_tocfunction(state, lua_upvalueindex(1))(state);
}

// --- string ---

int byte(lua_State* state) {
  std::size_t length = 0;
  luaL_checklstring(state, 1, &length);
  lua_Integer i = luaL_optinteger(state, 2, 1);
  charge(state, slice(length, i, luaL_optinteger(state, 3, i)));
  return forward(state);
}

// utf8.char: one element each argument. (string.char and table.pack build as many bytes or
// slots as they take arguments, and what is built is charged where it is allocated.)
int perArgument(lua_State* state) {
  charge(state, lua_gettop(state));
  return forward(state);
}

// string.packsize and utf8.offset: every byte of the first argument. (string.upper, lower and
// reverse build as many bytes as they read, charged where they are allocated.)
int wholeSubject(lua_State* state) {
  std::size_t length = 0;
  luaL_checklstring(state, 1, &length);
  charge(state, bytes(static_cast<double>(length)));
  return forward(state);
}

// string.format and string.pack read their format and every text argument (a precision such as
// "%.1s" still measures the whole text).
int formatted(lua_State* state) {
  std::size_t length = 0;
  luaL_checklstring(state, 1, &length);
  charge(state, bytes(stringArguments(state, 1)) + lua_gettop(state));
  return forward(state);
}

int unpackString(lua_State* state) {
  std::size_t formatLength = 0, dataLength = 0;
  const char* format = luaL_checklstring(state, 1, &formatLength);
  luaL_checklstring(state, 2, &dataLength);
  // A "z" measures the rest of the data for its terminating zero, found or not.
  bool measures = std::memchr(format, 'z', formatLength) != nullptr;
  charge(state, bytes(static_cast<double>(formatLength) +
                      (measures ? static_cast<double>(dataLength) : 0)));
  return forward(state);
}

int rep(lua_State* state) {
  luaL_checkstring(state, 1);
  lua_Integer n = luaL_checkinteger(state, 2);
  if (n > 0 && static_cast<lua_Unsigned>(n) > kMaxRepeat)
    luaL_error(state, "resulting string too large");
  // One pass of the copy loop each repetition, even of nothing; the bytes are charged as built.
  if (n > 0) charge(state, bytes(static_cast<double>(n)));
  return forward(state);
}

bool literal(std::string_view pattern) {
  return pattern.find_first_of("^$*+?.([%-") == std::string_view::npos;
}

// A literal search compares the needle at every start where it fits.
double literalCost(std::size_t subject, std::size_t needle) {
  if (needle == 0 || needle > subject) return 1;
  return bytes(static_cast<double>(subject - needle + 1) * static_cast<double>(needle));
}

// The match's worst case (pattern_cost.hpp) before the library runs it.
void chargeMatch(lua_State* state, Anchoring anchoring, std::string_view subject,
                 std::string_view pattern) {
  const double left = ModuleScript::workLeft(state);
  charge(state, patternCost(subject, pattern, anchoring, left), Charge::Pattern);
}

int find(lua_State* state) {
  std::size_t subjectLength = 0, patternLength = 0;
  const char* subject = luaL_checklstring(state, 1, &subjectLength);
  const char* pattern = luaL_checklstring(state, 2, &patternLength);
  // A plain find, or a pattern without specials, is a literal search.
  const bool plain = lua_toboolean(state, 4);
  if (plain || literal({pattern, patternLength}))
    charge(state, literalCost(subjectLength, patternLength),
           plain ? Charge::Library : Charge::Pattern);
  else
    chargeMatch(state, Anchoring::Honoured, {subject, subjectLength}, {pattern, patternLength});
  return forward(state);
}

int matchAnchored(lua_State* state, Anchoring anchoring) {
  std::size_t subjectLength = 0, patternLength = 0;
  const char* subject = luaL_checklstring(state, 1, &subjectLength);
  const char* pattern = luaL_checklstring(state, 2, &patternLength);
  chargeMatch(state, anchoring, {subject, subjectLength}, {pattern, patternLength});
  return forward(state);
}
int match(lua_State* state) {
  return matchAnchored(state, Anchoring::Honoured);
}
int gmatch(lua_State* state) {
  return matchAnchored(state, Anchoring::Literal);
}

int gsub(lua_State* state) {
  std::size_t subjectLength = 0, patternLength = 0;
  const char* subject = luaL_checklstring(state, 1, &subjectLength);
  const char* pattern = luaL_checklstring(state, 2, &patternLength);
  chargeMatch(state, Anchoring::Honoured, {subject, subjectLength}, {pattern, patternLength});
  // A replacement text is read once for every match, whatever it adds ("%0" of an empty match
  // adds nothing).
  if (lua_type(state, 3) == LUA_TSTRING) {
    double matches = static_cast<double>(subjectLength) + 1;
    if (!lua_isnoneornil(state, 4))
      matches = std::clamp(static_cast<double>(luaL_checkinteger(state, 4)), 0.0, matches);
    charge(state, bytes(matches * static_cast<double>(lua_rawlen(state, 3))));
  }
  return forward(state);
}

// --- table ---

int concat(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  lua_Integer last = luaL_len(state, 1);
  luaL_optstring(state, 2, "");
  lua_Integer first = luaL_optinteger(state, 3, 1);
  charge(state, span(first, luaL_optinteger(state, 4, last)));
  return forward(state);
}

// Inserting before the end moves every element from the position on up by one.
int insert(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  const double end = static_cast<double>(luaL_len(state, 1)) + 1;
  if (lua_gettop(state) == 3) {
    const double position = static_cast<double>(luaL_checkinteger(state, 2));
    if (position >= 1 && position <= end) charge(state, end - position);
  }
  return forward(state);
}

int remove(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  lua_Integer size = luaL_len(state, 1);
  lua_Integer position = luaL_optinteger(state, 2, size);
  if (position >= 1 && position < size) charge(state, span(position, size - 1));
  return forward(state);
}

int move(lua_State* state) {
  lua_Integer from = luaL_checkinteger(state, 2);
  lua_Integer to = luaL_checkinteger(state, 3);
  if (to >= from && static_cast<lua_Unsigned>(to) - static_cast<lua_Unsigned>(from) >= kMaxRepeat)
    luaL_error(state, "too many elements to move");
  charge(state, span(from, to));
  return forward(state);
}

int unpack(lua_State* state) {
  lua_Integer first = luaL_optinteger(state, 2, 1);
  lua_Integer last = lua_isnoneornil(state, 3) ? luaL_len(state, 1) : luaL_checkinteger(state, 3);
  charge(state, span(first, last));
  return forward(state);
}

// About n log n comparisons, each of which may read the longest text in the table.
int sort(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  lua_Integer n = luaL_len(state, 1);
  // Past INT_MAX the library refuses at once.
  if (n > 1 && n < INT_MAX) {
    charge(state, static_cast<double>(n));  // the look for the longest text
    std::size_t longest = 0;
    for (lua_Integer i = 1; i <= n; ++i) {
      if (lua_rawgeti(state, 1, i) == LUA_TSTRING)
        longest = std::max<std::size_t>(longest, lua_rawlen(state, -1));
      lua_pop(state, 1);
    }
    const double compares = static_cast<double>(n) * std::ceil(std::log2(static_cast<double>(n)));
    charge(state, compares * (1 + bytes(static_cast<double>(longest))));
  }
  return forward(state);
}

// --- utf8 ---

int codepoint(lua_State* state) {
  std::size_t length = 0;
  luaL_checklstring(state, 1, &length);
  lua_Integer i = luaL_optinteger(state, 2, 1);
  charge(state, slice(length, i, luaL_optinteger(state, 3, i)));
  return forward(state);
}

int utf8Length(lua_State* state) {
  std::size_t length = 0;
  luaL_checklstring(state, 1, &length);
  charge(state, bytes(slice(length, luaL_optinteger(state, 2, 1), luaL_optinteger(state, 3, -1))));
  return forward(state);
}

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The iterator of utf8.codes (the library's in upvalue 1) skips the continuation bytes after its
// position; a script may call it at any position of a string that is nothing else.
int codesStep(lua_State* state) {
  std::size_t length = 0;
  const char* text = lua_type(state, 1) == LUA_TSTRING ? lua_tolstring(state, 1, &length) : nullptr;
  lua_Integer at = lua_tointeger(state, 2);
  if (text && at >= 0) {
    std::size_t run = 0;
    for (auto i = static_cast<std::size_t>(at); i < length && continuation(text[i]); ++i) ++run;
    charge(state, bytes(static_cast<double>(run)));
  }
  return forward(state);
}

int codes(lua_State* state) {
  const int results = forward(state);
  const int iterator = lua_gettop(state) - results + 1;
  if (results >= 1 && lua_tocfunction(state, iterator)) {
    lua_pushvalue(state, iterator);
    lua_pushcclosure(state, &codesStep, 1);
    lua_replace(state, iterator);
  }
  return results;
}

// --- base ---

int toNumber(lua_State* state) {
  if (lua_type(state, 1) == LUA_TSTRING)
    charge(state, bytes(static_cast<double>(lua_rawlen(state, 1))));
  return forward(state);
}

void wrap(lua_State* state, const char* name, lua_CFunction charged) {
  lua_getfield(state, -1, name);
  lua_pushcclosure(state, charged, 1);
  lua_setfield(state, -2, name);
}

void wrapAll(lua_State* state, const char* library, std::initializer_list<luaL_Reg> functions) {
  lua_getfield(state, -1, library);
  for (const luaL_Reg& f : functions) wrap(state, f.name, f.func);
  lua_pop(state, 1);
}

}  // namespace

void chargeLibraries(lua_State* state) {
  wrap(state, "tonumber", &toNumber);
  wrapAll(state, LUA_STRLIBNAME,
          {{"byte", &byte},
           {"format", &formatted},
           {"rep", &rep},
           {"pack", &formatted},
           {"packsize", &wholeSubject},
           {"unpack", &unpackString},
           {"find", &find},
           {"match", &match},
           {"gmatch", &gmatch},
           {"gsub", &gsub}});
  wrapAll(state, LUA_TABLIBNAME,
          {{"concat", &concat},
           {"insert", &insert},
           {"remove", &remove},
           {"move", &move},
           {"unpack", &unpack},
           {"sort", &sort}});
  wrapAll(state, LUA_UTF8LIBNAME,
          {{"char", &perArgument},
           {"codepoint", &codepoint},
           {"len", &utf8Length},
           {"offset", &wholeSubject},
           {"codes", &codes}});
}

}  // namespace platform
