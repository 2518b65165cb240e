// Decoding a module's longest sounds: three minutes of Ogg Vorbis, about the module's allowance
// once decoded. Two files, each an argument: 0 is 180 s of stereo silence at 96000 samples a
// second as oggenc writes it (tests/movie/data/silence-180s-96k.ogg, 22 KB, the file that once
// took 337 MB and most of a second of the loop), 1 is 180 s of a stereo tone with noise at
// 44100, which oggenc writes at the start (about 2.5 MB), a sound that is costly to decode.
//
//   Oggdec/F        oggdec -Q -o /dev/null (vorbis-tools) on the file, the anchor
//   DecodeSound/F   decodeSound, all at once; vs_oggdec is its time over oggdec's in the run
//   ModuleLoad/F    the module layer loading a module with the sound as its one asset, on the
//                   manual clock, to its ready notice: load_ms is what load() took (the document
//                   parsed, its asset read from base64, the first piece decoded), longest_frame_ms
//                   the longest event after it, frames the frames it took to be ready
//   PeakMemory/F    decodeSound in a fresh child process: its resident high-water mark above the
//                   idle process, over the sound's size decoded
//
//   bench_sound_decode                     every figure
//   bench_sound_decode --peak-rss FILE     (child) decodeSound of FILE; prints
//                                          "idle KIB peak KIB bytes N"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "platform/movie/module_show.hpp"
#include "platform/sound/decoded_sound.hpp"
#include "platform/storage/storage.hpp"
#include "tests/support/module_assets.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kAllowance = platform::MovieLayer::kMaxSoundBytes;

int run(std::vector<std::string> args, const fs::path& out = "/dev/null") {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot run " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 180 s of 44100 stereo: a tone gliding between 220 and 620 Hz, with noise, left and right
// opposite, as a WAV file.
void writeTone(const fs::path& wav) {
  constexpr int kRate = 44100;
  constexpr int kSeconds = 180;
  std::mt19937 random(1);
  std::uniform_int_distribution<int> noise(-3000, 3000);
  std::vector<std::int16_t> samples;
  samples.reserve(std::size_t{kRate} * kSeconds * 2);
  double phase = 0;
  for (int i = 0; i < kRate * kSeconds; ++i) {
    phase += 2 * M_PI * (420 + 200 * std::sin(i * 0.7 / kRate)) / kRate;
    auto v = static_cast<std::int16_t>(8000 * std::sin(phase) + noise(random));
    samples.push_back(v);
    samples.push_back(static_cast<std::int16_t>(-v));
  }
  auto le = [](std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  std::ofstream out(wav, std::ios::binary);
  out << "RIFF" << le(36 + data, 4) << "WAVEfmt " << le(16, 4) << le(1, 2) << le(2, 2)
      << le(kRate, 4) << le(kRate * 4, 4) << le(4, 2) << le(16, 2) << "data" << le(data, 4);
  out.write(reinterpret_cast<const char*>(samples.data()), data);
}

struct Fixture {
  fs::path root;
  std::vector<fs::path> files;
  std::vector<platform::Bytes> bytes;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    f.root = fs::temp_directory_path() / ("g6-sound-bench-" + std::to_string(::getpid()));
    fs::create_directories(f.root);
    f.files.push_back(G6_SOUND_DATA "/silence-180s-96k.ogg");
    writeTone(f.root / "tone.wav");
    if (run({"oggenc", "-Q", "-q", "3", "-o", (f.root / "tone.ogg").string(),
             (f.root / "tone.wav").string()}) != 0)
      throw std::runtime_error("oggenc failed");
    fs::remove(f.root / "tone.wav");
    f.files.push_back(f.root / "tone.ogg");
    for (const fs::path& file : f.files) {
      auto read = platform::readWholeFile(file);
      if (!read) throw std::runtime_error(read.error());
      f.bytes.push_back(std::move(*read));
    }
    return f;
  }();
  return made;
}

std::map<int, double> oggdecSeconds;

void label(benchmark::State& state) {
  state.SetLabel(fixture().files[state.range(0)].filename().string());
}

void Oggdec(benchmark::State& state) {
  const fs::path& file = fixture().files[state.range(0)];
  double total = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    if (run({"oggdec", "-Q", "-o", "/dev/null", file.string()}) != 0)
      throw std::runtime_error("oggdec failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  oggdecSeconds[static_cast<int>(state.range(0))] = total / static_cast<double>(state.iterations());
  label(state);
}

void DecodeSound(benchmark::State& state) {
  const platform::Bytes& bytes = fixture().bytes[state.range(0)];
  double total = 0;
  std::size_t decoded = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    auto sound = platform::decodeSound(bytes, platform::SoundFormat::OggVorbis, kAllowance);
    if (!sound) throw std::runtime_error(sound.error());
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    state.SetIterationTime(seconds);
    total += seconds;
    decoded = (*sound)->bytes();
  }
  const double mean = total / static_cast<double>(state.iterations());
  if (auto anchor = oggdecSeconds.find(static_cast<int>(state.range(0)));
      anchor != oggdecSeconds.end())
    state.counters["vs_oggdec"] = mean / anchor->second;
  state.counters["decoded_MiB"] = static_cast<double>(decoded) / (1 << 20);
  label(state);
}

struct NoHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>&) override {}
  void home() override {}
};

void ModuleLoad(benchmark::State& state) {
  const platform::Bytes& bytes = fixture().bytes[state.range(0)];
  const std::string document =
      R"({"movie": 1, "width": 800, "height": 600, "frames": 30, "assets": {"long": ")" +
      g6test::dataAddress("audio/ogg", std::string(bytes.begin(), bytes.end())) +
      R"j("}, "script": "movie.sound('long')"})j";
  double longest = 0, longestFrame = 0, loading = 0;
  int frames = 0;
  for (auto _ : state) {
    NoHost host;
    platform::ModuleShow show{host,
                              {grade6::art::kStageWidth, grade6::art::kStageHeight,
                               grade6::player_layout::kModulePlacement}};
    platform::MovieLayer* layer = &show.layer();
    platform::EventLoop& loop = show.loop;
    bool ready = false;
    layer->loaded().connect("bench", [&] { ready = true; });
    auto timed = [&](auto event) {
      const auto started = Clock::now();
      event();
      const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
      longest = std::max(longest, seconds);
      return seconds;
    };
    const auto started = Clock::now();
    loading = std::max(loading, timed([&] { layer->load(document, "bench"); }));
    longest = 0;
    timed([&] { loop.advance(0); });
    for (frames = 0; !ready && frames < 1000; ++frames) timed([&] { loop.advanceOneFrame(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    if (!ready) throw std::runtime_error("the module never became ready");
    longestFrame = std::max(longestFrame, longest);
  }
  state.counters["longest_frame_ms"] = longestFrame * 1000;
  state.counters["load_ms"] = loading * 1000;
  state.counters["frames"] = frames;
  label(state);
}

long highWaterKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The child of PeakMemory: nothing else has run in this process.
int peakRss(const char* file) {
  auto bytes = platform::readWholeFile(file);
  if (!bytes) return 1;
  long idle = highWaterKib();
  auto sound = platform::decodeSound(*bytes, platform::SoundFormat::OggVorbis, kAllowance);
  if (!sound) return 1;
  std::printf("idle %ld peak %ld bytes %zu\n", idle, highWaterKib(), (*sound)->bytes());
  return 0;
}

void PeakMemory(benchmark::State& state) {
  const fs::path out = fixture().root / "peak.txt";
  for (auto _ : state) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    if (run({self, "--peak-rss", fixture().files[state.range(0)].string()}, out) != 0)
      throw std::runtime_error("the child failed");
  }
  long idle = 0, peak = 0;
  std::size_t decoded = 0;
  std::ifstream in(out);
  std::string word;
  in >> word >> idle >> word >> peak >> word >> decoded;
  state.counters["peak_above_idle_MB"] = static_cast<double>(peak - idle) * 1024 / 1e6;
  state.counters["over_sound"] =
      static_cast<double>(peak - idle) * 1024 / static_cast<double>(decoded);
  label(state);
}

BENCHMARK(Oggdec)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(DecodeSound)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ModuleLoad)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(PeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-rss") == 0) return peakRss(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(fixture().root, ignored);
  return 0;
}
