#include "platform/movie/movie_document.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/picture/picture_header.hpp"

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

// What the vector library builds of an animation, counted before it sees it (kMaxShapes).
class ShapeCount {
 public:
  explicit ShapeCount(const Json& animation) {
    if (auto assets = animation.find("assets"); assets != animation.end() && assets->is_array())
      for (const Json& asset : *assets)
        if (asset.is_object() && asset.contains("id") && asset["id"].is_string() &&
            asset.contains("layers"))
          assets_.emplace(asset["id"].get<std::string>(), &asset["layers"]);
    if (auto layers = animation.find("layers"); layers != animation.end())
      total_ = countLayers(*layers, 0);
  }
  // Infinite when precompositions nest too deeply.
  double total() const { return total_; }

 private:
  static constexpr double kTooMany = std::numeric_limits<double>::infinity();

  double countLayers(const Json& layers, int depth) {
    if (!layers.is_array()) return 0;
    if (depth > MovieDocument::kMaxDepth) return kTooMany;
    double count = 0;
    for (const Json& layer : layers) {
      if (!layer.is_object()) continue;
      count += 1;
      if (auto shapes = layer.find("shapes"); shapes != layer.end()) count += countShapes(*shapes);
      if (auto ref = layer.find("refId"); ref != layer.end() && ref->is_string()) {
        auto asset = assets_.find(ref->get<std::string>());
        if (asset != assets_.end()) count += precomposition(asset->first, *asset->second, depth);
      }
      if (count > MovieDocument::kMaxShapes) return kTooMany;
    }
    return count;
  }

  double precomposition(const std::string& id, const Json& layers, int depth) {
    if (auto known = counted_.find(id); known != counted_.end()) return known->second;
    double count = countLayers(layers, depth + 1);
    counted_.emplace(id, count);
    return count;
  }

  // A list of shapes with its groups; each repeater repeats what comes before it in its list, so
  // the list as a whole counts as many times as its repeaters' copies multiplied.
  double countShapes(const Json& shapes) {
    if (!shapes.is_array()) return 0;
    double count = 0, copies = 1;
    for (const Json& shape : shapes) {
      if (!shape.is_object()) continue;
      count += 1;
      if (auto items = shape.find("it"); items != shape.end()) count += countShapes(*items);
      if (auto type = shape.find("ty"); type != shape.end() && *type == "rp")
        if (auto c = shape.find("c"); c != shape.end()) copies *= std::max(1.0, largest(*c));
    }
    return count * copies;
  }

  // The largest number anywhere in a property: a still value or any of its keyframes.
  static double largest(const Json& value) {
    if (value.is_number()) return std::ceil(value.get<double>());
    double most = 0;
    if (value.is_structured())
      for (const Json& part : value) most = std::max(most, largest(part));
    return most;
  }

  std::map<std::string, const Json*> assets_;
  std::map<std::string, double> counted_;
  double total_ = 0;
};

// The bytes after the first comma of a "data:" address, where the vector library reads them
// from. Strictly the base64 alphabet with padding only at the end, so that this reading and the
// library's own decoding cannot come to different bytes.
std::optional<std::vector<std::uint8_t>> embeddedBytes(std::string_view address) {
  auto comma = address.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view text = address.substr(comma + 1);
  std::size_t padding = 0;
  while (padding < 2 && !text.empty() && text.back() == '=') {
    text.remove_suffix(1);
    ++padding;
  }
  if (text.size() % 4 == 1 || (padding > 0 && (text.size() + padding) % 4 != 0))
    return std::nullopt;
  auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = sextet(c);
    if (v < 0) return std::nullopt;
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if (++count % 4 == 0) {
      bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
      bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
      bytes.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
    }
  }
  if (count % 4 == 2) bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
  if (count % 4 == 3) {
    bytes.push_back(static_cast<std::uint8_t>(bits >> 10));
    bytes.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return bytes;
}

// Every image asset: embedded ("data:" address), never a file of the device named by path, and
// of a size read from its header within the limits, alone and together (kMaxImagePixels...).
Status checkImages(const Json& animation) {
  auto assets = animation.find("assets");
  if (assets == animation.end() || !assets->is_array()) return {};
  std::uint64_t total = 0;
  for (const Json& asset : *assets) {
    if (!asset.is_object()) continue;
    auto path = asset.find("p");
    if (path == asset.end()) continue;
    // The vector library takes an address as embedded only where "e" is 1; otherwise it opens the
    // file the address names, "data:" or not.
    auto embedded = asset.find("e");
    if (!path->is_string() || path->get<std::string>().rfind("data:", 0) != 0 ||
        embedded == asset.end() || !embedded->is_number_integer() || *embedded != 1)
      return Error{"the animation names an image outside itself"};
    auto bytes = embeddedBytes(path->get<std::string>());
    if (!bytes) return Error{"an image of the animation is not base64"};
    auto header = readPictureHeader(*bytes);
    if (!header) return Error{"an image of the animation cannot be read: " + header.error()};
    auto size = std::to_string(header->width) + "x" + std::to_string(header->height);
    if (std::uint64_t(header->width) > MovieDocument::kMaxImageSide ||
        std::uint64_t(header->height) > MovieDocument::kMaxImageSide)
      return Error{"an image of the animation is " + size + ", past " +
                   std::to_string(MovieDocument::kMaxImageSide) + " a side"};
    if (header->pixels() > MovieDocument::kMaxImagePixels)
      return Error{"an image of the animation is " + size + ", past " +
                   std::to_string(MovieDocument::kMaxImagePixels) + " pixels"};
    total += header->pixels();
    if (total > MovieDocument::kMaxImagePixelsTotal)
      return Error{"the images of the animation are past " +
                   std::to_string(MovieDocument::kMaxImagePixelsTotal) + " pixels in all"};
  }
  return {};
}

std::string sizeText(const PictureHeader& header) {
  return std::to_string(header.width) + "x" + std::to_string(header.height);
}

// The module's own assets: each a "data:" address of a kind it can show or play, holding bytes
// of that kind; pictures within their limits as their headers give them.
Result<std::vector<MovieDocument::Asset>> readAssets(const Json& assets) {
  using Kind = MovieDocument::Asset::Kind;
  static const std::pair<std::string_view, Kind> kKinds[] = {{"audio/ogg", Kind::OggSound},
                                                             {"audio/wav", Kind::WavSound},
                                                             {"image/png", Kind::Picture},
                                                             {"image/jpeg", Kind::Picture}};
  if (!assets.is_object()) return Error{"the assets are not an object"};
  std::vector<MovieDocument::Asset> read;
  std::uint64_t pixels = 0;
  for (const auto& [name, value] : assets.items()) {
    const std::string shown = name.size() > 40 ? name.substr(0, 40) + "..." : name;
    const std::string asset = "the asset \"" + shown + "\"";
    if (name.empty() || name.size() > MovieDocument::kMaxAssetName)
      return Error{"an asset name is empty or longer than " +
                   std::to_string(MovieDocument::kMaxAssetName) + " bytes"};
    if (!value.is_string()) return Error{asset + " is not a data: address"};
    const std::string& address = value.get_ref<const std::string&>();
    std::optional<Kind> kind;
    std::string_view mime;
    for (const auto& [type, k] : kKinds)
      if (address.starts_with("data:" + std::string(type) + ";base64,")) {
        kind = k;
        mime = type;
      }
    if (!kind)
      return Error{asset + " is not a data: address of audio/ogg, audio/wav, image/png or " +
                   "image/jpeg in base64"};
    auto bytes = embeddedBytes(address);
    if (!bytes) return Error{asset + " is not base64"};
    if (*kind == Kind::Picture) {
      auto header = readPictureHeader(*bytes);
      if (!header) return Error{asset + " cannot be read: " + header.error()};
      bool png = header->format == PictureFormat::Png;
      if (png != (mime == "image/png"))
        return Error{asset + " is not the " + std::string(mime) + " it says it is"};
      if (std::uint64_t(header->width) > MovieDocument::kMaxAssetPictureSide ||
          std::uint64_t(header->height) > MovieDocument::kMaxAssetPictureSide)
        return Error{asset + " is " + sizeText(*header) + ", past " +
                     std::to_string(MovieDocument::kMaxAssetPictureSide) + " a side"};
      if (header->pixels() > MovieDocument::kMaxAssetPicturePixels)
        return Error{asset + " is " + sizeText(*header) + ", past " +
                     std::to_string(MovieDocument::kMaxAssetPicturePixels) + " pixels"};
      pixels += header->pixels();
      if (pixels > MovieDocument::kMaxAssetPicturePixelsTotal)
        return Error{"the pictures of the assets are past " +
                     std::to_string(MovieDocument::kMaxAssetPicturePixelsTotal) + " pixels in all"};
    }
    read.push_back({name, *kind, std::move(*bytes)});
  }
  return read;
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
    // A downloaded animation shows only what it carries, and nothing that decodes to more memory
    // than a module may take.
    if (Status images = checkImages(animation); !images) return Error{images.error()};
    if (ShapeCount(animation).total() > MovieDocument::kMaxShapes)
      return Error{"the animation draws too many shapes"};
    doc.animation = animation.dump();
  } else if (doc.frames == 0) {
    return Error{"no frame count"};
  }

  if (json.contains("assets")) {
    auto assets = readAssets(json["assets"]);
    if (!assets) return Error{assets.error()};
    doc.assets = std::move(*assets);
  }

  if (json.contains("script")) {
    if (!json["script"].is_string()) return Error{"the script is not text"};
    doc.script = json["script"].get<std::string>();
  }
  return doc;
}

}  // namespace platform
