// Unpacking a lesson archive of 2,000 entries (about 200 MB inflated, 133 MB stored): half of
// the entries text-like, half random, a quarter of them stored. unzipFile, storeAndUnpack and
// unpackArriving (the body taken in pieces as a download hands it over, with no network) against
// bsdtar and Info-ZIP's unzip extracting the same file, each into a fresh folder; the
// "vs_bsdtar" counter is the time over bsdtar's in the same run.
//
//   bench_unpack                    every figure, then the peak memory of storeAndUnpack
//   bench_unpack --peak-rss FILE    (child) storeAndUnpack of FILE read into memory; prints
//                                   "idle KIB peak KIB" from the process's high-water mark

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/streamed_unpack.hpp"
#include "content/unzip_file.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"
#include "platform/zip/zip_writer.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kArchive = "orvin/grd06/olum/f3.zip";
constexpr const char* kMarker = "orvin/grd06/olum/f3";
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 99;  // with the folders: 2,000 entries

// Deterministic text-like content: lines drawn from a few hundred made of a small vocabulary,
// which packs several to one, like authored markup.
platform::Bytes textLike(std::mt19937_64& random, std::size_t size) {
  static const std::vector<std::string> lines = [] {
    std::mt19937_64 seed(7);
    std::vector<std::string> words;
    for (int i = 0; i < 300; ++i) {
      std::string word;
      for (int k = 0, n = 3 + static_cast<int>(seed() % 8); k < n; ++k)
        word += static_cast<char>('a' + seed() % 26);
      words.push_back(word);
    }
    std::vector<std::string> list;
    for (int i = 0; i < 120; ++i) {
      std::string line;
      for (int k = 0, n = 4 + static_cast<int>(seed() % 10); k < n; ++k)
        line += words[seed() % words.size()] + ' ';
      line.back() = '\n';
      list.push_back(line);
    }
    return list;
  }();
  platform::Bytes out;
  out.reserve(size + 128);
  while (out.size() < size) {
    const std::string& line = lines[random() % lines.size()];
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(size);
  return out;
}

platform::Bytes randomBytes(std::mt19937_64& random, std::size_t size) {
  platform::Bytes out(size);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::uint64_t value = random();
    std::memcpy(out.data() + i, &value, 8);
  }
  return out;
}

void check(const platform::Status& status) {
  if (!status) throw std::runtime_error(status.error());
}

// One archive for the whole run, and a folder for everything the figures write.
struct Fixture {
  fs::path root;
  fs::path archive;
  std::uint64_t archiveBytes = 0;
  double bsdtarSeconds = 0;  // per unpack, from the anchor run earlier in this run

  Fixture() {
    std::random_device seed;
    root = fs::temp_directory_path() / ("g6_unpack_bench_" + std::to_string(seed()));
    fs::create_directories(root);
    archive = root / "lesson.zip";
    std::mt19937_64 random(20240301);
    auto writer = platform::ZipWriter::create(archive);
    if (!writer) throw std::runtime_error(writer.error());
    int index = 0;
    for (int folder = 0; folder < kFolders; ++folder) {
      std::string name = "f3/part" + std::to_string(folder) + "/";
      check(writer->addFolder(name));
      for (int file = 0; file < kFilesPerFolder; ++file, ++index) {
        std::size_t size = 51'000 + random() % 100'000;
        bool text = index % 2 == 0;
        auto method = (index / 2) % 4 == 0 ? platform::ZipWriter::Method::Store
                                           : platform::ZipWriter::Method::Deflate;
        check(writer->addFile(name + "m" + std::to_string(file) + (text ? ".movie" : ".png"),
                              text ? textLike(random, size) : randomBytes(random, size), method));
      }
    }
    check(writer->addFile("f3/o_f3_a1.movie", textLike(random, 4000)));
    check(writer->close());
    archiveBytes = fs::file_size(archive);
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // A fresh private storage holding nothing, for one unpack.
  fs::path freshFolder() {
    static int runs = 0;
    fs::path folder = root / ("run" + std::to_string(runs++));
    fs::create_directories(folder);
    return folder;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Runs a tool to its end; its output is discarded.
void runTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot run " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

void setRatio(benchmark::State& state, double seconds) {
  if (fixture().bsdtarSeconds > 0) state.counters["vs_bsdtar"] = seconds / fixture().bsdtarSeconds;
  state.counters["archive_MB"] = static_cast<double>(fixture().archiveBytes) / 1e6;
}

// Times `body(folder)` per iteration, each into a fresh folder that is removed untimed.
template <class Body>
double timeEach(benchmark::State& state, Body body) {
  double total = 0;
  for (auto _ : state) {
    fs::path folder = fixture().freshFolder();
    auto start = Clock::now();
    body(folder);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return total / static_cast<double>(state.iterations());
}

void Bsdtar(benchmark::State& state) {
  double seconds = timeEach(state, [](const fs::path& folder) {
    runTool({"bsdtar", "-xf", fixture().archive.string(), "-C", folder.string()});
  });
  fixture().bsdtarSeconds = seconds;
  setRatio(state, seconds);
}

void InfoZipUnzip(benchmark::State& state) {
  double seconds = timeEach(state, [](const fs::path& folder) {
    runTool({"unzip", "-o", "-q", fixture().archive.string(), "-d", folder.string()});
  });
  setRatio(state, seconds);
}

// The argument is the number of workers; 0 lets the unpack choose.
grade6::UnpackLimits limitsFor(const benchmark::State& state) {
  grade6::UnpackLimits limits;
  limits.workers = static_cast<unsigned>(state.range(0));
  return limits;
}

// The archive is a hard link into the fresh storage: unzipFile deletes it when done. The
// "flush_s" counter is the time from the last entry's log line to the first rename: the flush.
void UnzipFile(benchmark::State& state) {
  platform::DebugLog log;
  auto limits = limitsFor(state);
  double flushing = 0;
  Clock::time_point lastLine;
  log.setSink([&](std::string_view) { lastLine = Clock::now(); });
  double seconds = timeEach(state, [&](const fs::path& folder) {
    platform::Storage storage(folder / "private", folder / "install");
    std::optional<Clock::time_point> firstRename;
    storage.setFileEvents([&](std::string_view what, const fs::path&) {
      if (what == "rename" && !firstRename) firstRename = Clock::now();
    });
    fs::create_directories(storage.privatePath(kArchive).parent_path());
    fs::create_hard_link(fixture().archive, storage.privatePath(kArchive));
    check(grade6::unzipFile(storage, log, kArchive, "olum", kMarker, limits));
    if (firstRename) flushing += std::chrono::duration<double>(*firstRename - lastLine).count();
  });
  setRatio(state, seconds);
  state.counters["flush_s"] = flushing / static_cast<double>(state.iterations());
}

// From the downloaded body in memory: the archive written, then unpacked.
void StoreAndUnpack(benchmark::State& state) {
  platform::DebugLog log;
  log.setSink([](std::string_view) {});
  auto body = platform::readWholeFile(fixture().archive);
  if (!body) throw std::runtime_error(body.error());
  auto limits = limitsFor(state);
  double seconds = timeEach(state, [&](const fs::path& folder) {
    platform::Storage storage(folder / "private", folder / "install");
    check(grade6::storeAndUnpack(storage, log, kArchive, *body, "olum", kMarker, limits));
  });
  setRatio(state, seconds);
}

// The body in memory taken as it would arrive, in pieces of 64 KiB: the unpack's own share of a
// download's time to ready. "flush_s" is the time from the first file flushed to the first
// rename: the flush, less its first file.
void UnpackArriving(benchmark::State& state) {
  platform::DebugLog log;
  auto body = platform::readWholeFile(fixture().archive);
  if (!body) throw std::runtime_error(body.error());
  auto limits = limitsFor(state);
  log.setSink([](std::string_view) {});
  double flushing = 0;
  double seconds = timeEach(state, [&](const fs::path& folder) {
    platform::Storage storage(folder / "private", folder / "install");
    std::optional<Clock::time_point> firstRename, firstSync;
    storage.setFileEvents([&](std::string_view what, const fs::path&) {
      if (what == "sync" && !firstSync) firstSync = Clock::now();
      if (what == "rename" && !firstRename) firstRename = Clock::now();
    });
    check(grade6::unpackArriving(storage, log, kArchive, *body, "olum", kMarker, limits));
    if (firstRename && firstSync)
      flushing += std::chrono::duration<double>(*firstRename - *firstSync).count();
  });
  setRatio(state, seconds);
  state.counters["flush_s"] = flushing / static_cast<double>(state.iterations());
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
  long idle = highWaterKib();
  fs::path folder = fs::path(file).parent_path() / "peak";
  {
    platform::DebugLog log;
    log.setSink([](std::string_view) {});
    platform::Storage storage(folder / "private", folder / "install");
    auto body = platform::readWholeFile(file);
    if (!body) throw std::runtime_error(body.error());
    check(grade6::storeAndUnpack(storage, log, kArchive, *body, "olum", kMarker));
  }
  std::printf("idle %ld peak %ld\n", idle, highWaterKib());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}

// Peak resident memory of storeAndUnpack above the idle process, over the archive's size; the
// downloaded body itself is one archive.
void PeakMemory(benchmark::State& state) {
  fs::path out = fixture().root / "peak.txt";
  for (auto _ : state) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--peak-rss", fixture().archive.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot run " + self);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  long idle = 0, peak = 0;
  std::ifstream in(out);
  std::string word;
  in >> word >> idle >> word >> peak;
  state.counters["peak_above_idle_MB"] = static_cast<double>(peak - idle) * 1024 / 1e6;
  state.counters["over_archive"] =
      static_cast<double>(peak - idle) * 1024 / static_cast<double>(fixture().archiveBytes);
  state.counters["archive_MB"] = static_cast<double>(fixture().archiveBytes) / 1e6;
}

BENCHMARK(Bsdtar)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(InfoZipUnzip)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(UnzipFile)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(StoreAndUnpack)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(UnpackArriving)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-rss") == 0) return peakRss(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
