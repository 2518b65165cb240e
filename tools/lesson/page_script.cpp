#include "tools/lesson/page_script.hpp"

#include "tools/make-content/module_scripts.hpp"

namespace grade6::lesson {

namespace {

using tools::luaString;

std::string number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.ends_with('.')) s.pop_back();
  return s;
}

}  // namespace

std::string pageScript(const std::vector<PageLayout>& pages) {
  std::string script = "local pages = {\n";
  for (const PageLayout& page : pages) {
    script += "  {title = " + luaString(page.title) + ", voice = " + luaString(page.voice) +
              ",\n   texts = {";
    for (const PlacedText& t : page.lines)
      script += "{" + number(t.x) + ", " + number(t.y) + ", " + luaString(t.text) + "}, ";
    script += "},\n   pictures = {";
    for (const PlacedPicture& p : page.pictures)
      script += "{" + luaString(p.asset) + ", " + number(p.x) + ", " + number(p.y) + ", " +
                number(p.width) + ", " + number(p.height) + "}, ";
    script += "}},\n";
  }
  script += "}\n";
  script += "local words = {next = " + luaString("صفحهٔ بعد") +
            ", previous = " + luaString("صفحهٔ قبل") + ", listen = " +
            luaString("دوباره بشنو") + ", page = " + luaString("صفحهٔ") +
            ", of = " + luaString("از") + "}\n";
  script += R"LUA(local digits = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"}
local function persian(n)
  return (string.gsub(tostring(n), "%d", function(d) return digits[tonumber(d) + 1] end))
end

local page, shown = 0, 0
local pictures_shown = 0

local function turn(to)
  for i = 1, shown do movie.remove("text_" .. i) end
  for i = 1, pictures_shown do movie.remove("picture_" .. i) end
  page = to
  local p = pages[page]
  movie.label("title", 400, 40, p.title)
  if #pages > 1 then
    movie.label("counter", 400, 78, words.page .. " " .. persian(page) .. " " .. words.of .. " " .. persian(#pages))
  end
  -- The pictures first, so that their numbers lie over them.
  for i, picture in ipairs(p.pictures) do
    movie.picture("picture_" .. i, picture[1], picture[2], picture[3], picture[4], picture[5])
  end
  pictures_shown = #p.pictures
  for i, t in ipairs(p.texts) do movie.label("text_" .. i, t[1], t[2], t[3]) end
  shown = #p.texts
  -- One voice at a time: the last page's stops for this one.
  movie.silence()
  movie.sound(p.voice)
  if page < #pages then
    movie.button("next_page", 24, 376, 180, 58, words.next)
  else
    movie.remove("next_page")
  end
  if page > 1 then
    movie.button("previous_page", 596, 376, 180, 58, words.previous)
  else
    movie.remove("previous_page")
  end
end

function on_tap(name)
  if name == "listen" then movie.silence() movie.sound(pages[page].voice)
  elseif name == "next_page" and page < #pages then turn(page + 1)
  elseif name == "previous_page" and page > 1 then turn(page - 1)
  end
end

movie.button("listen", 310, 376, 180, 58, words.listen)
turn(1)
)LUA";
  return script;
}

}  // namespace grade6::lesson
