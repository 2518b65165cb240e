#include "platform/movie/movie_document.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Key order kept: the vector library reads an object's "ty" before the keys that depend on it.
using Json = nlohmann::ordered_json;

// Counts nesting only; the real parse follows once the depth is known to be sane.
class DepthCheck : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
  bool tooDeep() const { return tooDeep_; }

 private:
  bool enter() {
    if (++depth_ > MovieDocument::kMaxDepth) tooDeep_ = true;
    return !tooDeep_;
  }
  bool leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
  bool tooDeep_ = false;
};

bool validSide(const Json& v) {
  if (!v.is_number()) return false;
  double side = v.get<double>();
  return std::isfinite(side) && side > 0 && side <= MovieDocument::kMaxSide;
}

}  // namespace

Result<MovieDocument> parseMovieDocument(std::string_view bytes) {
  DepthCheck depth;
  bool wellFormed = Json::sax_parse(bytes, &depth, Json::input_format_t::json, false);
  if (depth.tooDeep()) return Error{"nested too deeply"};
  if (!wellFormed) return Error{"not JSON"};
  Json json = Json::parse(bytes, nullptr, false);
  if (json.is_discarded()) return Error{"not JSON"};
  if (!json.is_object() || !json.contains("movie")) return Error{"not a movie document"};

  const Json& version = json["movie"];
  if (!version.is_number_integer() || version.get<std::int64_t>() != MovieDocument::kVersion)
    return Error{"unsupported movie version"};

  MovieDocument doc;
  if (!json.contains("width") || !validSide(json["width"]) || !json.contains("height") ||
      !validSide(json["height"]))
    return Error{"bad width or height"};
  doc.width = json["width"].get<double>();
  doc.height = json["height"].get<double>();

  if (json.contains("frames")) {
    const Json& frames = json["frames"];
    if (!frames.is_number_integer() || frames.get<std::int64_t>() < 1 ||
        frames.get<std::int64_t>() > MovieDocument::kMaxFrames)
      return Error{"bad frame count"};
    doc.frames = static_cast<int>(frames.get<std::int64_t>());
  }

  if (json.contains("animation")) {
    Json& animation = json["animation"];
    if (!animation.is_object()) return Error{"the animation is not a Lottie object"};
    // The vector library takes the size only as whole numbers; some writers put "100.0".
    for (const char* side : {"w", "h"}) {
      auto it = animation.find(side);
      if (it != animation.end() && it->is_number_float()) {
        double v = it->get<double>();
        if (v == std::floor(v) && v >= 0 && v <= MovieDocument::kMaxSide)
          *it = static_cast<std::int64_t>(v);
      }
    }
    // A downloaded animation shows only what it carries: an image asset must be embedded
    // ("data:" address), never a file of the device named by path.
    if (auto assets = animation.find("assets"); assets != animation.end() && assets->is_array())
      for (const Json& asset : *assets)
        if (auto path = asset.find("p");
            asset.is_object() && path != asset.end() &&
            (!path->is_string() || path->get<std::string>().rfind("data:", 0) != 0))
          return Error{"the animation names an image outside itself"};
    doc.animation = animation.dump();
  } else if (doc.frames == 0) {
    return Error{"no frame count"};
  }

  if (json.contains("script")) {
    if (!json["script"].is_string()) return Error{"the script is not text"};
    doc.script = json["script"].get<std::string>();
  }
  return doc;
}

}  // namespace platform
