// Reading the scores from a TESTS table of 1,000 and of 1,000,000 attempts over 247 test ids.
// readScore is the app's read; PlainGroupBy runs the unpinned query it replaces, for comparison.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"
#include "store/database.hpp"
#include "store/sql_connection.hpp"

namespace {

constexpr int kTestIds = 247;

// A private storage whose working database holds `attempts` rows, built once per size.
struct Fixture {
  std::filesystem::path root;
  std::unique_ptr<platform::Storage> storage;
  platform::DebugLog log;
  std::unique_ptr<grade6::Database> database;
  grade6::SqlConnection connection;

  explicit Fixture(long attempts) {
    std::random_device random;
    root = std::filesystem::temp_directory_path() / ("g6_bench_" + std::to_string(random()));
    std::filesystem::create_directories(root / "install" / "db");
    std::filesystem::copy_file(G6_SHIPPED_DB, root / "install" / "db" / "vemo.idf");
    storage = std::make_unique<platform::Storage>(root / "private", root / "install");
    log.setSink([](std::string_view) {});
    database = std::make_unique<grade6::Database>(*storage, log);
    database->initdb();

    check(connection.open(storage->privatePath("db/vemo.idf")));
    check(connection.run(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
        std::to_string(attempts) +
        ") INSERT INTO TESTS (TestID, ID, Score, Date)"
        " SELECT 'x_f' || (i % 247 / 13 + 1) || '_i' || (i % 247 % 13 + 1), 'null',"
        " CAST(1 + (i * 7) % 4 AS TEXT), '2024-03-01 12:30:05' FROM n"));
    database->readScore();
    if (database->scores().size() != kTestIds) throw std::runtime_error("wrong number of test ids");
  }

  ~Fixture() {
    database.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  template <class R>
  static void check(const R& result) {
    if (!result.ok()) throw std::runtime_error(result.error());
  }
};

Fixture& fixture(long attempts) {
  static std::map<long, std::unique_ptr<Fixture>> fixtures;
  auto& slot = fixtures[attempts];
  if (!slot) slot = std::make_unique<Fixture>(attempts);
  return *slot;
}

// Seconds for one read of the scores of `f`.
double timeRead(Fixture& f) {
  const auto start = std::chrono::steady_clock::now();
  f.database->readScore();
  benchmark::DoNotOptimize(f.database->scores());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `vs_1000_rows`: the time over that of a read of a table of 1,000 rows, the two reads taken in
// turn, so that the ratio does not follow the machine's load of the moment.
void readScore(benchmark::State& state) {
  auto& f = fixture(state.range(0));
  auto& anchor = fixture(1'000);
  double took = 0;
  double anchorTook = 0;
  for (auto _ : state) {
    const double one = timeRead(f);
    state.SetIterationTime(one);
    took += one;
    anchorTook += timeRead(anchor);
  }
  state.counters["ids"] = static_cast<double>(f.database->scores().size());
  state.counters["vs_1000_rows"] = took / anchorTook;
}

void PlainGroupBy(benchmark::State& state) {
  auto& f = fixture(state.range(0));
  for (auto _ : state) {
    auto rows = f.connection.run("SELECT TestID,Score FROM TESTS GROUP BY TestID");
    benchmark::DoNotOptimize(rows);
  }
}

BENCHMARK(readScore)->Arg(1'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainGroupBy)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
