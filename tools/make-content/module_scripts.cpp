#include "tools/make-content/module_scripts.hpp"

#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {

namespace {

std::string kindName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Number:
      return "number";
    case AnswerKind::Order:
      return "order";
    case AnswerKind::Match:
      return "match";
    default:
      return "choice";
  }
}

std::string luaList(const std::vector<std::string>& texts) {
  std::string list = "{";
  for (std::size_t i = 0; i < texts.size(); ++i) list += (i ? ", " : "") + luaString(texts[i]);
  return list + "}";
}

std::string luaNumbers(const std::vector<int>& numbers, int plus) {
  std::string list = "{";
  for (std::size_t i = 0; i < numbers.size(); ++i)
    list += (i ? ", " : "") + std::to_string(numbers[i] + plus);
  return list + "}";
}

std::string questionTable(const std::vector<Question>& questions) {
  std::string table = "local questions = {\n";
  for (const Question& q : questions) {
    table += "  {kind = " + luaString(kindName(q.kind)) + ", prompt = " + luaString(q.prompt) +
             ", hint = " + luaString(q.hint) + ", seconds = " + std::to_string(taskSeconds(q.kind));
    if (q.kind == AnswerKind::Choice)
      table += ",\n   right = " + std::to_string(q.right + 1) +
               ", choices = " + luaList({q.choices.begin(), q.choices.end()});
    if (q.kind == AnswerKind::Number) {
      table += ", answer = " + luaString(q.answer);
      if (!q.moreAnswers.empty()) table += ", more = " + luaList(q.moreAnswers);
    }
    if (!q.voice.empty()) table += ",\n   voice = " + luaString(q.voice);
    if (!q.promptLines.empty()) table += ",\n   lines = " + luaList(q.promptLines);
    if (!q.hintLines.empty()) table += ",\n   hint_lines = " + luaList(q.hintLines);
    if (q.lineStep) table += ", line_step = " + std::to_string(q.lineStep);
    if (q.hintStep) table += ", hint_step = " + std::to_string(q.hintStep);
    if (q.kind == AnswerKind::Order)
      table += ",\n   tiles = " + luaList(q.tiles) + ", order = " + luaNumbers(q.order, 1);
    if (q.kind == AnswerKind::Match) {
      std::vector<std::string> assets;
      for (const std::string& p : q.pictures) assets.push_back(shapeAsset(p));
      table += ",\n   words = " + luaList(q.words) + ", pictures = " + luaList(assets) +
               ", word_picture = " + luaNumbers(q.wordPicture, 1);
    }
    table += "},\n";
  }
  return table + "}\n";
}

// The engine every exercise and quiz shares; the questions, texts and heading come before it.
constexpr const char* kTaskEngine = R"LUA(
local current, answered, placed, missed = 0, false, 0, false
local first_try, running = 0, true
local digits = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"}

local function persian(text)
  return (string.gsub(text, "[%d%.]", function(c)
    if c == "." then return "٫" end
    return digits[tonumber(c) + 1]
  end))
end

-- "۱:۴۲" for 102 seconds.
local function time_text(seconds)
  seconds = math.floor(seconds)
  return persian(string.format("%d:%02d", seconds // 60, seconds % 60))
end

-- The clock shows the time the app scores by, which runs on while the module is paused.
local function show_clock(seconds)
  movie.label("clock", 90, 82, words.clock .. " " .. time_text(seconds))
end

-- The stars the app gives a time t under the bounds p2 to p7 of app.evaluate, in its order of
-- tests; a time in a gap between bands gets the band after the gap.
local function stars_for(t, p)
  if t < p[1] then return 4 end
  if p[2] <= t and t < p[3] then return 3 end
  if p[4] <= t and t < p[5] then return 2 end
  if t >= p[6] then return 1 end
  if t < p[2] then return 3 end
  if t < p[4] then return 2 end
  return 1
end

-- "12", "-3", "3/4", "2 1/3" (the keypad's mixed number), "2.5" as a numerator and a
-- denominator; nil for anything else.
local function value(text)
  local sign, whole = string.match(text, "^(%-?)(%d+)$")
  if whole then return tonumber(sign .. whole), 1 end
  local top, bottom
  sign, whole, top, bottom = string.match(text, "^(%-?)(%d+) (%d+)/(%d+)$")
  if whole then
    bottom = tonumber(bottom)
    if bottom == 0 then return nil end
    return tonumber(sign .. (tonumber(whole) * bottom + tonumber(top))), bottom
  end
  sign, top, bottom = string.match(text, "^(%-?)(%d+)/(%d+)$")
  if top then
    bottom = tonumber(bottom)
    if bottom == 0 then return nil end
    return tonumber(sign .. top), bottom
  end
  local point
  sign, whole, point = string.match(text, "^(%-?)(%d+)%.(%d+)$")
  if whole then return tonumber(sign .. whole .. point), 10 ^ #point // 1 end
  return nil
end

local function same(typed, answer)
  local a, b = value(typed)
  local c, d = value(answer)
  return a ~= nil and c ~= nil and a * d == c * b
end

local function accepted(typed, q)
  if same(typed, q.answer) then return true end
  for _, other in ipairs(q.more or {}) do
    if same(typed, other) then return true end
  end
  return false
end

local function wrong(name)
  movie.mark(name, "wrong")
  missed = true
  local q = questions[current]
  if q.hint_lines then
    -- A taller step raises the first line, so that the last stays clear of the player's panel.
    local step = q.hint_step or layout.line_step
    for i, line in ipairs(q.hint_lines) do
      movie.label(i == 1 and "hint" or ("hint_" .. i), layout.hint_x, layout.hint_y + (i - 2) * step + layout.line_step, line)
    end
  else
    movie.label("hint", 400, 420, words.try_again .. " " .. q.hint)
  end
end

-- The praise, and "next" on its left, both clear of the player's panel below them; the ends of
-- an order are no longer needed, and "next" takes the place of one.
local function right(name)
  movie.mark(name, "right")
  movie.remove("hint")
  movie.remove("hint_2")
  movie.remove("smallest")
  movie.remove("largest")
  answered = true
  if not missed then first_try = first_try + 1 end
  movie.label("praise", 400, 420, words.right)
  movie.button("next", 60, 392, 180, 54, current < #questions and words.next or words.finish)
end

local function clear(k)
  local q = questions[k]
  for _, name in ipairs({"question", "question_2", "hint", "hint_2", "praise", "next", "type_here", "entry_" .. k, "answer_" .. k}) do
    movie.remove(name)
  end
  for i = 1, 4 do
    movie.remove("no_" .. k .. "_" .. i)
    movie.remove("tile_" .. k .. "_" .. i)
    movie.remove("slot_" .. k .. "_" .. i)
    movie.remove("word_" .. k .. "_" .. i)
    movie.remove("pic_" .. k .. "_" .. i)
  end
  movie.remove("ok_" .. k)
  movie.remove("smallest")
  movie.remove("largest")
end

-- Places from the right, as Persian reads: the first of `count` boxes of `width` is rightmost.
local function left_of(place, count, width, gap)
  local all = count * width + (count - 1) * gap
  return 400 + all / 2 - place * width - (place - 1) * gap
end

local tile_w, tile_h, tile_y, slot_y = 130, 70, layout.tile_y, layout.slot_y
local pic_side, pic_y, word_w, word_h, word_y = layout.pic_side, layout.pic_y, 150, 60, layout.word_y

local function ask(k)
  current, answered, placed, missed = k, false, 0, false
  local q = questions[k]
  movie.label("progress", 400, 82, heading .. "، " .. words.question .. " " .. persian(tostring(k)) .. " " .. words.of .. " " .. persian(tostring(#questions)))
  if q.lines then
    for i, line in ipairs(q.lines) do
      movie.label(i == 1 and "question" or ("question_" .. i), 400, layout.question_y + (i - 1) * (q.line_step or layout.line_step), line)
    end
  else
    movie.label("question", 400, layout.question_y, q.prompt)
  end
  if q.voice then
    movie.silence()
    movie.sound(q.voice)
    movie.button("listen", 646, 388, 140, 56, words.listen)
  else
    movie.remove("listen")
  end
  if q.kind == "choice" then
    for place = 1, 3 do
      local name = place == q.right and ("ok_" .. k) or ("no_" .. k .. "_" .. place)
      movie.button(name, left_of(place, 3, 200, 30), 200, 200, 90, q.choices[place])
    end
  elseif q.kind == "number" then
    movie.label("type_here", 580, 190, words.type_here)
    movie.entry("entry_" .. k, 480, 215, 200, 80)
  elseif q.kind == "order" then
    for j = 1, #q.tiles do
      movie.button("slot_" .. k .. "_" .. j, left_of(j, #q.tiles, tile_w, 40), slot_y, tile_w, tile_h, "")
    end
    movie.label("smallest", left_of(1, #q.tiles, tile_w, 40) + tile_w / 2, slot_y + tile_h + 20, words.smallest)
    movie.label("largest", left_of(#q.tiles, #q.tiles, tile_w, 40) + tile_w / 2, slot_y + tile_h + 20, words.largest)
    for i = 1, #q.tiles do
      local name = "tile_" .. k .. "_" .. i
      movie.button(name, left_of(i, #q.tiles, tile_w, 40), tile_y, tile_w, tile_h, q.tiles[i])
      movie.drag(name, true)
    end
  else
    for j = 1, #q.pictures do
      movie.picture("pic_" .. k .. "_" .. j, q.pictures[j], left_of(j, #q.pictures, pic_side, 60), pic_y, pic_side, pic_side)
    end
    for i = 1, #q.words do
      local name = "word_" .. k .. "_" .. i
      movie.button(name, left_of(i, #q.words, word_w, 60), word_y, word_w, word_h, q.words[i])
      movie.drag(name, true)
    end
  end
end

-- The closing text says what the app scores: the time it counts, pauses and all, and the stars
-- that time gives under the bands passed to app.evaluate in the same call.
local function finish()
  running = false
  clear(current)
  current = 0
  movie.remove("progress")
  movie.remove("listen")
  -- One best band lost for each question not right at the first try.
  local seconds = 0
  for _, q in ipairs(questions) do seconds = seconds + q.seconds end
  local bands = {seconds, 2 * seconds, 3 * seconds}
  for i = 1, math.min(3, #questions - first_try) do bands[i] = 0 end
  local p = {bands[1], bands[1], bands[2], bands[2], bands[3], bands[3]}
  local took = app.elapsed()
  local stars = stars_for(took, p)
  show_clock(took)
  movie.label("done", 400, 190, words.done_before .. " " .. persian(tostring(first_try)) .. " " .. words.of .. " " .. persian(tostring(#questions)) .. " " .. words.done_after)
  movie.label("result", 400, 240, words.result_in .. " " .. time_text(took) .. " " .. words.result_done .. " " .. persian(tostring(stars)) .. " " .. words.result_stars)
  if first_try < #questions then
    movie.label("praise", 400, 290, words.some_missed)
  elseif stars == 4 then
    movie.label("praise", 400, 290, words.all_first)
  else
    movie.label("praise", 400, 290, words.faster_before .. " " .. time_text(bands[1]) .. " " .. words.faster_after)
  end
  app.evaluate(0, bands[1], bands[1], bands[2], bands[2], bands[3], bands[3], 0)
end

function on_tap(name)
  if current == 0 then return end
  if name == "listen" then
    if questions[current].voice then movie.silence() movie.sound(questions[current].voice) end
    return
  end
  if name == "next" and answered then
    if current < #questions then
      clear(current)
      ask(current + 1)
    else
      finish()
    end
    return
  end
  local q = questions[current]
  if q.kind ~= "choice" or answered then return end
  if name == "ok_" .. current then
    right(name)
  elseif string.sub(name, 1, 3) == "no_" then
    wrong(name)
  end
end

function on_entry(name, text)
  if current == 0 or answered or name ~= "entry_" .. current then return end
  if accepted(text, questions[current]) then
    movie.remove(name)
    movie.label("answer_" .. current, 580, 255, persian(text))
    right("answer_" .. current)
  else
    wrong(name)
  end
end

-- The box of the slot or picture under (x, y), by its number; nil when none.
local function under(x, y, count, width, height, top, gap)
  for j = 1, count do
    local left = left_of(j, count, width, gap)
    if x >= left - 15 and x <= left + width + 15 and y >= top - 15 and y <= top + height + 15 then return j end
  end
  return nil
end

function on_drop(name, x, y)
  if current == 0 or answered then return end
  local q = questions[current]
  local i = tonumber(string.match(name, "_(%d+)$"))
  if q.kind == "order" and string.sub(name, 1, 5) == "tile_" then
    local j = under(x, y, #q.tiles, tile_w, tile_h, slot_y, 40)
    if j == nil then
      movie.move(name, left_of(i, #q.tiles, tile_w, 40), tile_y)
    elseif q.order[j] == i then
      movie.move(name, left_of(j, #q.tiles, tile_w, 40), slot_y)
      movie.drag(name, false)
      placed = placed + 1
      if placed == #q.tiles then right(name) else movie.mark(name, "right") end
    else
      movie.move(name, left_of(i, #q.tiles, tile_w, 40), tile_y)
      wrong(name)
    end
  elseif q.kind == "match" and string.sub(name, 1, 5) == "word_" then
    local j = under(x, y, #q.pictures, pic_side, pic_side, pic_y, 60)
    if j == nil then
      movie.move(name, left_of(i, #q.words, word_w, 60), word_y)
    elseif q.word_picture[i] == j then
      movie.move(name, left_of(j, #q.pictures, pic_side, 60) + (pic_side - word_w) / 2, pic_y + (pic_side - word_h) / 2)
      movie.drag(name, false)
      placed = placed + 1
      if placed == #q.words then right(name) else movie.mark(name, "right") end
    else
      movie.move(name, left_of(i, #q.words, word_w, 60), word_y)
      wrong(name)
    end
  end
end

function on_second(s)
  if running then show_clock(s) end
end

-- A lesson's exercise asks in an order of its own at every opening, its options placed anew.
if shuffled then
  for i = #questions, 2, -1 do
    local j = math.random(i)
    questions[i], questions[j] = questions[j], questions[i]
  end
  for _, q in ipairs(questions) do
    if q.kind == "choice" then
      local right_text = q.choices[q.right]
      for i = #q.choices, 2, -1 do
        local j = math.random(i)
        q.choices[i], q.choices[j] = q.choices[j], q.choices[i]
      end
      for i, text in ipairs(q.choices) do
        if text == right_text then q.right = i end
      end
    end
  end
end

show_clock(app.elapsed())
ask(1)
)LUA";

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

std::string shapeAsset(std::string_view shape) {
  return "shape_" + std::string(shape);
}

int taskSeconds(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Choice:
      return 10;
    case AnswerKind::Number:
      return 25;
    default:
      return 30;
  }
}

// "Listen again" stands at the foot of the page's left edge, beside the scene and above the
// player's panel, which covers the page from about 450 down.
std::string lessonScript(const std::string& title, const std::string& caption) {
  return labelScript("title", 400, 48, title) + labelScript("caption", 400, 84, caption) +
         "movie.sound(\"narration\")\n"
         "movie.button(\"listen\", 16, 380, 124, 60, " +
         luaString("دوباره بشنو") +
         ")\n"
         "function on_tap(name)\n"
         "  if name == \"listen\" then movie.silence() movie.sound(\"narration\") end\n"
         "end\n";
}

std::string storyScript(const std::string& title, const std::vector<std::string>& pages) {
  std::string script = labelScript("title", 400, 40, title);
  script += "local pages = {";
  for (std::size_t i = 0; i < pages.size(); ++i) script += (i ? ", " : "") + luaString(pages[i]);
  script += "}\n";
  script += "local next_word, again_word, end_word = " + luaString("بعدی") + ", " +
            luaString("از اول") + ", " + luaString("پایان قصه") + "\n";
  script += R"LUA(local page = 0
-- The picture, its text under it, and the buttons under the text, all clear of the player's
-- panel, which covers the page from about 450 down. On the last page "the end" stands where the
-- story is read on from, and "from the start" on its left.
local function turn(to)
  page = to
  movie.picture("page", "page" .. page, 184, 64, 432, 270)
  movie.label("text", 400, 358, pages[page])
  movie.silence()
  movie.sound("voice" .. page)
  if page < #pages then
    movie.remove("again")
    movie.remove("end")
    movie.button("next_page", 310, 390, 180, 56, next_word)
  else
    movie.remove("next_page")
    movie.label("end", 525, 418, end_word)
    movie.button("again", 255, 390, 180, 56, again_word)
  end
end
function on_tap(name)
  if name == "next_page" and page < #pages then turn(page + 1) end
  if name == "again" then turn(1) end
end
turn(1)
)LUA";
  return script;
}

std::string taskScript(const std::string& title, const std::string& heading,
                       const std::vector<Question>& questions, TaskOptions options) {
  std::string script =
      "-- Control names: choice k \"ok_k\" (right) and \"no_k_P\"; number field \"entry_k\";\n"
      "-- order tiles \"tile_k_i\" into slots \"slot_k_j\"; match words \"word_k_i\" onto\n"
      "-- pictures \"pic_k_j\"; \"next\" after a right answer. The names are never shown.\n";
  script += questionTable(questions);
  script += "local heading = " + luaString(heading) + "\n";
  script += std::string("local shuffled = ") + (options.shuffled ? "true" : "false") + "\n";
  // A lesson's questions and hints take two lines each, so its drag boxes stand a little higher.
  script += options.shuffled
                ? "local layout = {question_y = 128, line_step = 32, hint_x = 362, hint_y = 394,\n"
                  "  tile_y = 188, slot_y = 276, pic_side = 108, pic_y = 262, word_y = 192}\n"
                : "local layout = {question_y = 122, line_step = 32, hint_x = 400, hint_y = 420,\n"
                  "  tile_y = 170, slot_y = 290, pic_side = 140, pic_y = 250, word_y = 165}\n";
  script += "local words = {\n";
  const std::pair<const char*, const char*> kWords[] = {
      {"clock", "زمان:"},
      {"question", "پرسش"},
      {"of", "از"},
      {"try_again", kTryAgain},
      {"listen", "دوباره بشنو"},
      {"right", "درست است!"},
      {"next", "بعدی"},
      {"finish", "پایان"},
      {"type_here", "جواب را بنویس:"},
      {"smallest", "کوچک‌ترین"},
      {"largest", "بزرگ‌ترین"},
      {"done_before", "به"},
      {"done_after", "پرسش در بار اول درست جواب دادی."},
      {"result_in", "در"},
      {"result_done", "تمام کردی و"},
      {"result_stars", "ستاره گرفتی."},
      {"all_first", "آفرین! همه را در بار اول درست جواب دادی."},
      {"faster_before", "همه را در بار اول درست جواب دادی. برای ۴ ستاره، دفعه‌ی بعد زیر"},
      {"faster_after", "تمام کن."},
      {"some_missed",
       "پرسش‌هایی را که اشتباه کردی یک بار دیگر تمرین کن."},
  };
  for (const auto& [key, text] : kWords)
    script += "  " + std::string(key) + " = " + luaString(text) + ",\n";
  script += "}\n";
  script += labelScript("title", 400, 40, title);
  script += kTaskEngine;
  return script;
}

}  // namespace grade6::tools
