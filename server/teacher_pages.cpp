/*
 * Answers the teachers' web requests: the path is cut into segments and matched against routes in
 * a fixed order. The stylesheet, the icon and the sign-in come first, as they need no session.
 * Then the session is looked up by its cookie, a post's token is compared with the session's, and
 * the remaining routes run with both settled, so a new route belongs below those checks unless it
 * is meant to be public. Handlers fetch rows through the database, give them to the page builders
 * and wrap the text in a response with the common headers.
 */
#include "server/teacher_pages.hpp"

#include <charconv>
#include <vector>

#include "server/class_view.hpp"
#include "server/form_fields.hpp"
#include "server/multipart.hpp"
#include "server/report_store.hpp"
#include "server/roster_csv.hpp"
#include "server/rosters.hpp"
#include "server/secrets.hpp"
#include "server/teacher_views.hpp"
#include "server/teachers.hpp"

namespace grade6::server {

namespace {

constexpr const char* kSessionCookie = "g6_session";
constexpr const char* kSignInCookie = "g6_signin";

// Runs of slashes and a trailing one leave no empty parts: "/class//12/" gives "class" and "12",
// and "/" gives none. The parts are views into the path, so the request must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    if (path.front() == '/') {
      path.remove_prefix(1);
      continue;
    }
    std::size_t slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    // With no slash left, substr has already taken the rest, and remove_prefix must not be given
    // npos.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash);
  }
  return parts;
}

// Gives the value of the first cookie with exactly this name, or an empty string. In "a=1;
// g6_session=ab" the first pair is too short to match; the second loses its leading space and
// gives "ab". The test for '=' right after the name keeps a longer name with the same beginning
// from matching.
std::string cookie(const HttpRequest& request, std::string_view name) {
  std::string_view header = request.headers.count("cookie") ? std::string_view(request.headers.at("cookie")) : "";
  while (!header.empty()) {
    std::size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

// The value goes in unescaped, so callers pass a hexadecimal token or nothing. maxAge is in
// seconds, and 0 makes the browser drop the cookie. Secure is added only for a request that came
// over a secure connection, since browsers may discard such a cookie on plain HTTP.
std::string cookieLine(const HttpRequest& request, std::string_view name, std::string_view value,
                       std::string_view path, long maxAge) {
  std::string line = std::string(name) + "=" + std::string(value) + "; Path=" + std::string(path) +
                     "; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(maxAge);
  if (request.secure) line += "; Secure";
  return line;
}

// The base of the other response helpers, so the headers set here go with their answers too. The
// content policy lets a page load styles and images from this server alone and run no script;
// inline styles are blocked as well, which is why the styles have a route of their own.
HttpResponse html(int status, std::string body, std::string note = {}) {
  HttpResponse response;
  response.status = status;
  response.contentType = "text/html; charset=utf-8";
  response.body = std::move(body);
  response.note = std::move(note);
  response.headers = {
      {"Content-Security-Policy",
       "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
       "frame-ancestors 'none'; base-uri 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-store"}};
  return response;
}

HttpResponse plain(int status, std::string text, std::string note = {}) {
  HttpResponse response = html(status, {}, std::move(note));
  response.contentType = "text/plain; charset=utf-8";
  response.body = std::move(text) + "\n";
  return response;
}

// 303 makes the browser fetch the location with GET, even after a post.
HttpResponse redirect(const std::string& location) {
  HttpResponse response = html(303, {});
  response.headers.emplace_back("Location", location);
  return response;
}

// A refusal as a page of its own, in the frame of the others: a line saying what happened and
// the way back to the classes. It has no form, so it carries no token of the session.
HttpResponse refused(int status, std::string title, const std::string& text, std::string note) {
  return html(status, refusalPage({std::move(title), {}, {}, false}, text), std::move(note));
}

constexpr const char* kLostTokenTitle = "فرم کهنه شده است";
constexpr const char* kLostTokenText = "این فرم نشانه‌ی امنیتی‌اش را از دست داده است؛ صفحه را دوباره باز کنید.";

// Serves both an id that is not a number and a class that the teacher's lookup does not find, so
// the two look the same from outside.
HttpResponse noSuchClass() {
  return refused(404, "کلاس پیدا نشد", "چنین کلاسی در فهرست کلاس‌های شما نیست.", "no such class");
}

// The database's own error text goes into the note alone; the browser gets a general line.
HttpResponse failed(const std::string& error) {
  return plain(500, "the database failed; the server's log says how", "database: " + error);
}

// Takes a whole positive decimal number: "12" gives 12, while "12a", "0", "-3", an empty text and
// a value beyond 64 bits give none. The check of end is what refuses "12a", as from_chars stops at
// the letter without an error.
std::optional<std::int64_t> number(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// What the routes behind the session share. It refers to the request and keeps its own copy of the
// session; frame() puts the teacher's name and the form token into each page made with it.
struct Context {
  const HttpRequest& request;
  Session session;
  PageFrame frame(std::string title, bool print = false) const {
    return {std::move(title), session.teacherName, session.csrf, print};
  }
};

}  // namespace

std::size_t TeacherPages::bodyLimit(std::string_view path) {
  return path == "/roster" ? kMaxRosterBytes : kMaxFormBytes;
}

HttpResponse TeacherPages::handle(const HttpRequest& request) {
  const std::vector<std::string_view> parts = segments(request.path);
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";
  if (!get && !post) return plain(405, "only GET and POST", "method");

  if (parts.size() == 1 && parts[0] == "style.css" && get) {
    HttpResponse response = plain(200, styleSheet());
    response.contentType = "text/css; charset=utf-8";
    response.headers.emplace_back("Cache-Control", "max-age=3600");
    return response;
  }

  // Browsers ask for this by themselves; answering here spares a session lookup and a redirect to
  // the sign-in page.
  if (parts.size() == 1 && parts[0] == "favicon.ico") return plain(404, "none");

  if (parts.size() == 1 && parts[0] == "signin") {
    if (get) {
      // A page opened again (or beside, in another tab) keeps the token its cookie has, so
      // that a form already shown still signs in.
      std::string token = cookie(request, kSignInCookie);
      // The cookie's value comes from the browser and is written into the page and a header, so
      // only 64 lower-case hexadecimal digits are kept; anything else is replaced by a new token.
      if (token.size() != 64 || token.find_first_not_of("0123456789abcdef") != std::string::npos)
        token = randomToken();
      HttpResponse response = html(200, signInPage(token, {}));
      response.headers.emplace_back("Set-Cookie", cookieLine(request, kSignInCookie, token, "/signin", 3600));
      return response;
    }
    // No session exists yet, so the form's token is compared with the cookie set along with the
    // page, and the server stores nothing for it.
    const std::string remembered = cookie(request, kSignInCookie);
    auto fields = isFormType(request.header("content-type")) ? parseForm(request.body)
                                                             : platform::Result<FormFields>(platform::Error{"not a form"});
    // The test for an empty cookie matters: without it, a post with neither cookie nor field would
    // compare two empty strings.
    if (!fields || remembered.empty() || !sameText(field(*fields, "csrf").value_or(""), remembered))
      return refused(403, kLostTokenTitle, kLostTokenText, "sign-in without its token");
    const std::string name = field(*fields, "name").value_or("");
    const std::string password = field(*fields, "password").value_or("");
    // Lengths are checked before signIn, so an oversized password is never hashed. The message is
    // the one for a wrong password.
    if (name.size() > 64 || password.size() > kMaxPasswordBytes)
      return html(400, signInPage(remembered, "نام یا گذرواژه درست نیست."), "sign-in: too long");
    auto outcome = signIn(database_, name, password, nowMs());
    if (!outcome) return failed(outcome.error());
    if (outcome->outcome == SignIn::Locked)
      return html(403, signInPage(remembered, "این حساب پس از ده ورود نادرست، پانزده دقیقه بسته است."),
                  "sign-in: account locked");
    if (outcome->outcome == SignIn::Refused)
      return html(401, signInPage(remembered, "نام یا گذرواژه درست نیست."), "sign-in refused");
    auto session = openSession(database_, outcome->teacherId, nowMs());
    if (!session) return failed(session.error());
    HttpResponse response = redirect("/classes");
    // The cookie lasts as long as the session's row: 43,200 seconds, or 12 hours.
    response.headers.emplace_back("Set-Cookie", cookieLine(request, kSessionCookie, session->token, "/", kSessionMs / 1000));
    // A cookie is removed only under the path it was set with, hence "/signin" again.
    response.headers.emplace_back("Set-Cookie", cookieLine(request, kSignInCookie, "", "/signin", 0));
    response.note = "signed in";
    return response;
  }

  auto found = findSession(database_, cookie(request, kSessionCookie), nowMs());
  if (!found) return failed(found.error());
  // Only a GET is sent to the sign-in page: a redirected post would arrive there as a GET, with
  // its fields lost.
  if (!*found) {
    if (get) return redirect("/signin");
    return plain(403, "not signed in", "no session");
  }
  Context context{request, **found};

  // Every post carries the session's token: in a form field, or a part of a file's form.
  FormFields fields;
  std::vector<FormPart> formParts;
  if (post) {
    // Stays empty for a post of any other content type, which the comparison below then refuses.
    std::string token;
    if (auto boundary = multipartBoundary(request.header("content-type"))) {
      auto read = readMultipart(request.body, *boundary);
      if (!read) return plain(400, "the form cannot be read", "multipart: " + read.error());
      formParts = std::move(*read);
      // A part with a filename is an uploaded file and does not count as the token. If several
      // parts qualify, the last one wins.
      for (const FormPart& part : formParts)
        if (part.name == "csrf" && !part.filename) token = part.content;
    } else if (isFormType(request.header("content-type"))) {
      auto read = parseForm(request.body);
      if (!read) return plain(400, "the form cannot be read", "form: " + read.error());
      fields = std::move(*read);
      token = field(fields, "csrf").value_or("");
    }
    if (!sameText(token, context.session.csrf))
      return refused(403, kLostTokenTitle, kLostTokenText, "post without its token");
  }

  if (parts.empty()) return redirect("/classes");

  if (parts.size() == 1 && parts[0] == "signout" && post) {
    // The row goes first and the cookie after it: if the database fails, the browser still has its
    // cookie and can sign out again.
    if (auto ended = endSession(database_, cookie(request, kSessionCookie)); !ended) return failed(ended.error());
    HttpResponse response = redirect("/signin");
    response.headers.emplace_back("Set-Cookie", cookieLine(request, kSessionCookie, "", "/", 0));
    return response;
  }

  // GET and a failed post end in the same page: a name that is not accepted falls through to the
  // list, shown with the error and status 400.
  if (parts.size() == 1 && parts[0] == "classes") {
    std::string message;
    if (post) {
      const std::string name = field(fields, "name").value_or("");
      auto made = database_.with([&](SqlConnection& c) { return classNamed(c, context.session.teacherId, name); });
      if (made) return redirect("/class/" + std::to_string(*made));
      message = made.error();
    }
    auto classes = database_.with([&](SqlConnection& c) { return classesOf(c, context.session.teacherId); });
    if (!classes) return failed(classes.error());
    return html(post ? 400 : 200, classesPage(context.frame("کلاس‌های من"), *classes, message));
  }

  if (parts.size() == 1 && parts[0] == "roster" && post) {
    const FormPart* file = nullptr;
    for (const FormPart& part : formParts)
      if (part.name == "roster") file = &part;
    if (!file) return html(400, rosterPage(context.frame("فهرست دانش‌آموزان"), {}, "پرونده‌ای فرستاده نشد."));
    auto rows = readRoster(file->content);
    if (!rows) return html(400, rosterPage(context.frame("فهرست دانش‌آموزان"), {}, "پرونده خوانده نشد: " + rows.error()));
    // One outcome per row, in the file's order. A row's problem is recorded in its outcome and the
    // loop goes on, so one bad row does not stop those after it.
    std::vector<RosterOutcome> outcomes;
    Status done = database_.with([&](SqlConnection& c) -> Status {
      for (const RosterRow& row : *rows) {
        // Starts with the id from the file, if it has one; a row that is added takes the id that
        // addPupil returns.
        RosterOutcome outcome{row.line, row.name, row.id.value_or(""), {}};
        if (row.name.empty()) outcome.problem = "نام ندارد یا ستون‌هایش کم و زیاد است";
        else if (row.className.empty()) outcome.problem = "کلاس ندارد";
        else if (auto klass = classNamed(c, context.session.teacherId, row.className); !klass)
          outcome.problem = klass.error();
        else if (auto added = addPupil(c, *klass, row.name, row.id); !added)
          outcome.problem = added.error();
        else
          outcome.id = *added;
        outcomes.push_back(std::move(outcome));
      }
      return {};
    });
    if (!done) return failed(done.error());
    return html(200, rosterPage(context.frame("فهرست دانش‌آموزان"), outcomes, {}));
  }

  if (parts.size() == 1 && parts[0] == "unrostered" && get) {
    auto unrostered = database_.with([](SqlConnection& c) { return loadUnrostered(c); });
    if (!unrostered) return failed(unrostered.error());
    return html(200, unrosteredPage(context.frame("کارنامه‌های بی‌فهرست"), *unrostered));
  }

  // All routes of a class pass this one lookup by teacher and id, so what follows can rely on
  // klass being the teacher's own.
  if (parts.size() >= 2 && parts[0] == "class") {
    auto classId = number(parts[1]);
    if (!classId) return noSuchClass();
    auto info = database_.with([&](SqlConnection& c) { return classOf(c, context.session.teacherId, *classId); });
    if (!info) return failed(info.error());
    // Another teacher's class answers as no class at all.
    if (!*info) return noSuchClass();
    // Refers into info, which must stay alive and unchanged while klass is used.
    const ClassInfo& klass = **info;
    const std::string_view what = parts.size() > 2 ? parts[2] : std::string_view{};

    if (parts.size() == 3 && what == "pupils" && post) {
      const std::string name = field(fields, "name").value_or("");
      auto added = database_.with([&](SqlConnection& c) { return addPupil(c, klass.id, name, std::nullopt); });
      // Added, the class's own page is opened anew, so that a reload asks for it again and
      // sends no form twice.
      if (added) return redirect("/class/" + std::to_string(klass.id));
      auto view = database_.with([&](SqlConnection& c) { return loadClassView(c, klass); });
      if (!view) return failed(view.error());
      return html(400, classPage(context.frame(klass.name), *view, added.error()));
    }
    // Adding a pupil is the only post under a class, so this line has to stay below it.
    if (!get) return plain(405, "not here", "method");
    // The page, the print view and the CSV come from the same view, so they show the same data.
    // For "/class/12" what is empty and matches neither name.
    if (parts.size() == 2 || (parts.size() == 3 && (what == "print" || what == "export.csv"))) {
      auto view = database_.with([&](SqlConnection& c) { return loadClassView(c, klass); });
      if (!view) return failed(view.error());
      if (what == "export.csv") {
        HttpResponse response = plain(200, {});
        response.contentType = "text/csv; charset=utf-8";
        response.body = classCsv(*view);
        // Named by id, as in "class-12.csv": a class's name may hold quotes or letters that this
        // plain filename form cannot carry.
        response.headers.emplace_back("Content-Disposition",
                                      "attachment; filename=\"class-" + std::to_string(klass.id) + ".csv\"");
        return response;
      }
      return html(200, classPage(context.frame(klass.name, what == "print"), *view, {}));
    }
    if (parts.size() == 3 && what == "cards") {
      auto pupils = database_.with([&](SqlConnection& c) { return pupilsOf(c, klass.id); });
      if (!pupils) return failed(pupils.error());
      return html(200, enrolmentCards(context.frame("کارت‌های ثبت‌نام " + klass.name, true), klass, *pupils));
    }
    if (parts.size() == 4 && what == "pupil") {
      const std::string pupilId(parts[3]);
      // reportsOf takes only the pupil's id, so this lookup within the class has to come first; it
      // is what ties the reports to the teacher's own class.
      auto pupil = database_.with([&](SqlConnection& c) { return pupilOf(c, klass.id, pupilId); });
      if (!pupil) return failed(pupil.error());
      if (!*pupil) return plain(404, "no such pupil in this class", "no such pupil");
      auto reports = database_.with([&](SqlConnection& c) { return reportsOf(c, pupilId); });
      if (!reports) return failed(reports.error());
      return html(200, pupilPage(context.frame((*pupil)->name), klass, **pupil, *reports));
    }
  }
  // Known names with the wrong method or number of parts end here too, such as a GET of "/roster"
  // or "/signout".
  return plain(404, "not found", "not found");
}

}  // namespace grade6::server
