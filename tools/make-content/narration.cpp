#include "tools/make-content/narration.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "platform/storage/storage.hpp"
#include "tools/make-content/module_questions.hpp"

namespace grade6::tools {

namespace {

namespace fs = std::filesystem;
using platform::Error;

// The voice and the encoding: part of the cache's names, so that a change speaks anew.
constexpr const char* kSpeak = "espeak-ng -v fa -s 150 -p 55";
// Speech needs no more than 16 kHz; quality 0 keeps a sentence near 3 KB a second. A fixed
// serial number makes the same text the same bytes.
constexpr const char* kEncode = "oggenc -Q --resample 16000 -q 0 --serial 6";

std::string quoted(const fs::path& path) {
  std::string text = "'";
  for (char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto at = [&](std::size_t k) {
      return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
    };
    const unsigned triple = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    text += kDigits[triple >> 18 & 63];
    text += kDigits[triple >> 12 & 63];
    text += i + 1 < bytes.size() ? kDigits[triple >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return text;
}

platform::Status Narrator::speakAll(const std::vector<std::string>& texts, unsigned threads) const {
  // Each text once: the same text twice at once would be spoken twice.
  const std::set<std::string> distinct(texts.begin(), texts.end());
  const std::vector<std::string> all(distinct.begin(), distinct.end());
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> next{0};
  std::mutex failed;
  std::string failure;
  auto work = [&] {
    for (std::size_t i; (i = next++) < all.size();) {
      if (auto spoken = speak(all[i]); !spoken) {
        std::lock_guard lock(failed);
        if (failure.empty()) failure = spoken.error();
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < std::min<std::size_t>(threads, all.size()); ++t) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  if (!failure.empty()) return Error{failure};
  return {};
}

fs::path Narrator::defaultCache() {
  return fs::temp_directory_path() / "g6-narration";
}

platform::Result<std::string> Narrator::speak(std::string_view text) const {
  const std::string key = std::to_string(nameHash(std::string(kSpeak) + kEncode)) + "-" +
                          std::to_string(nameHash(text)) + "-" + std::to_string(text.size());
  const fs::path ogg = cache_ / (key + ".ogg");
  if (!fs::exists(ogg)) {
    // Written under names of this process and call first, so that builds and threads side by
    // side never read half a file.
    static std::atomic<unsigned> calls{0};
    const std::string own = key + "." + std::to_string(::getpid()) + "-" + std::to_string(calls++);
    const fs::path words = cache_ / (own + ".txt"), wav = cache_ / (own + ".wav"),
                   part = cache_ / (own + ".ogg");
    if (auto written = platform::writeWholeFile(words, platform::Bytes(text.begin(), text.end()));
        !written)
      return Error{words.string() + ": " + written.error()};
    const std::string command = std::string(kSpeak) + " -f " + quoted(words) + " -w " +
                                quoted(wav) + " && " + kEncode + " -o " + quoted(part) + " " +
                                quoted(wav) + " 2>&1";
    const int status = std::system(command.c_str());
    std::error_code ignored;
    fs::remove(words, ignored);
    fs::remove(wav, ignored);
    if (status != 0) {
      fs::remove(part, ignored);
      return Error{"narration failed (espeak-ng and oggenc come with scripts/setup): " + command};
    }
    std::error_code error;
    fs::rename(part, ogg, error);
    if (error) return Error{ogg.string() + ": " + error.message()};
  }
  auto bytes = platform::readWholeFile(ogg);
  if (!bytes) return Error{ogg.string() + ": " + bytes.error()};
  return "data:audio/ogg;base64," +
         base64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace grade6::tools
