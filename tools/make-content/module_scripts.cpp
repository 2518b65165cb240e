#include "tools/make-content/module_scripts.hpp"

#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {

namespace {

// Where the choices stand, in module units: three in a row, the first at the right, as Persian
// reads; large enough for a finger.
constexpr int kChoiceTop = 262;
constexpr int kChoiceWidth = 200;
constexpr int kChoiceHeight = 100;
constexpr int kChoiceLefts[kChoices] = {530, 300, 70};

std::string questionTable(const std::vector<Question>& questions) {
  std::string table = "local questions = {\n";
  for (std::size_t k = 0; k < questions.size(); ++k) {
    const Question& q = questions[k];
    table += "  {prompt = " + luaString(q.prompt) + ", progress = " +
             luaString("پرسش " + persianNumber(static_cast<int>(k) + 1) + " از " +
                       persianNumber(static_cast<int>(questions.size()))) +
             ", right = " + std::to_string(q.right + 1) + ", choices = {";
    for (int p = 0; p < kChoices; ++p) table += (p ? ", " : "") + luaString(q.choices[p]);
    table += "}},\n";
  }
  return table + "}\n";
}

}  // namespace

std::string luaString(std::string_view text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    if (c == '\n') {
      literal += "\\n";
      continue;
    }
    literal += c;
  }
  return literal + "\"";
}

std::string labelScript(std::string_view name, int x, int y, std::string_view text) {
  return "movie.label(" + luaString(name) + ", " + std::to_string(x) + ", " + std::to_string(y) +
         ", " + luaString(text) + ")\n";
}

std::string lessonScript(const std::string& title, const std::string& caption) {
  return labelScript("title", 400, 48, title) + labelScript("caption", 400, 84, caption);
}

std::string taskScript(const std::string& title, const std::string& heading,
                       const std::vector<Question>& questions) {
  std::string script =
      "-- Choice buttons: the right choice of question k is \"ok_k\", the other two \"no_k_P\",\n"
      "-- P their place from the right (1 to 3). The names are never shown.\n";
  script += questionTable(questions);
  script += "local lefts = {" + std::to_string(kChoiceLefts[0]) + ", " +
            std::to_string(kChoiceLefts[1]) + ", " + std::to_string(kChoiceLefts[2]) + "}\n";
  script += "local hints = {" + luaString("نه، دوباره فکر کن!") + ", " +
            luaString("نزدیک بود! یک بار دیگر امتحان کن.") + ", " +
            luaString("با دقت نگاه کن و دوباره انتخاب کن.") + "}\n";
  script += "local heading = " + luaString(heading) + "\n";
  script += "local praise = " + luaString("آفرین!") + "\n";
  script += "local done = " + luaString("همه را درست جواب دادی.") + "\n";
  script += R"(local current = 0
local misses = 0

local function choiceName(k, place)
  if place == questions[k].right then return "ok_" .. k end
  return "no_" .. k .. "_" .. place
end

local function ask(k)
  current = k
  local q = questions[k]
  movie.label("progress", 400, 100, heading .. "، " .. q.progress)
  movie.label("question", 400, 200, q.prompt)
  for place = 1, 3 do
    movie.button(choiceName(k, place), lefts[place], )" +
            std::to_string(kChoiceTop) + ", " + std::to_string(kChoiceWidth) + ", " +
            std::to_string(kChoiceHeight) + R"(, q.choices[place])
  end
end

function on_tap(name)
  if name == "ok_" .. current then
    for place = 1, 3 do movie.remove(choiceName(current, place)) end
    movie.remove("hint")
    if current < #questions then
      ask(current + 1)
      return
    end
    current = 0
    movie.remove("question")
    movie.label("progress", 400, 100, heading)
    movie.label("praise", 400, 290, praise)
    movie.label("done", 400, 340, done)
    app.evaluate(0, 30, 30, 60, 60, 90, 90, 0)
  else
    misses = misses + 1
    movie.label("hint", 400, 430, hints[(misses - 1) % #hints + 1])
  end
end

)";
  script += labelScript("title", 400, 48, title);
  script += "ask(1)\n";
  return script;
}

}  // namespace grade6::tools
