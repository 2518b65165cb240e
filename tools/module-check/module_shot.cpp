#include "tools/module-check/module_shot.hpp"

#include <string>

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "platform/movie/module_show.hpp"
#include "platform/render/renderer.hpp"

namespace grade6::tools {

namespace {

// Its script may score it or leave; the picture shows it as it stands.
struct StillHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>&) override {}
  void home() override {}
  double elapsed() const override { return 0; }
};

}  // namespace

platform::Status shootModule(std::string_view bytes, int frames, const std::filesystem::path& png) {
  StillHost host;
  platform::ModuleShow show{host,
                            {art::kStageWidth, art::kStageHeight, player_layout::kModulePlacement}};
  show.loadReady(bytes, "shot");
  if (!show.layer().ready()) {
    std::string reason = "does not load";
    for (const std::string& line : show.log.lines())
      if (auto at = line.find("not loaded: "); at != std::string::npos)
        reason = "does not load: " + line.substr(at + 12);
    return platform::Error{reason};
  }
  show.frames(frames);
  return platform::writePng(show.stage, png);
}

}  // namespace grade6::tools
