#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fstream>
#include <iterator>

#include "../support/module_assets.hpp"
#include "build_settings.hpp"
#include "platform/loop/clock.hpp"
#include "platform/sound/decoded_sound.hpp"
#include "platform/sound/late_sound_player.hpp"
#include "platform/sound/sdl_sound_player.hpp"
#include "platform/sound/sound_decoder.hpp"
#include "platform/sound/sound_player.hpp"
#include "tests/support/temp_dir.hpp"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's run-time library; GCC ships no header for them.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*,
                                                                  std::size_t),
                                                         void (*)(const volatile void*));
#endif

using platform::RecordingSoundPlayer;
using platform::Result;
using platform::SdlSoundPlayer;

namespace {

#if defined(__SANITIZE_ADDRESS__)
std::atomic<bool> watchingHeap{false};
std::atomic<std::size_t> heapPeak{0};
void heapGrew(const volatile void*, std::size_t) {
  if (!watchingHeap) return;
  std::size_t now = __sanitizer_get_current_allocated_bytes();
  std::size_t peak = heapPeak;
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
}
void heapShrank(const volatile void*) {}
#endif

// The most the heap held while `run` ran, above what it held before; none without the
// sanitizer's allocator, which is the one that tells.
std::optional<std::size_t> heapPeakDuring(const std::function<void()>& run) {
#if defined(__SANITIZE_ADDRESS__)
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(heapGrew, heapShrank);
  if (!installed) return std::nullopt;
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  heapPeak = before;
  watchingHeap = true;
  run();
  watchingHeap = false;
  return heapPeak - before;
#else
  run();
  return std::nullopt;
#endif
}

TEST(RecordingSoundPlayerTest, KeepsEveryNamePlayedInOrder) {
  RecordingSoundPlayer sound;
  sound.play("vp2");
  sound.play("vp2");
  sound.stopAll();
  sound.play("vp1");
  EXPECT_EQ(sound.played(), (std::vector<std::string>{"vp2", "vp2", "vp1"}));
  EXPECT_EQ(sound.stops(), 1);
}

// The real mixer on SDL's silent audio driver, with the sounds the build ships.
class SdlSoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto made = SdlSoundPlayer::create(settings::kInstallDir);
    ASSERT_TRUE(made.ok()) << made.error();
    sound = std::move(*made);
  }

  std::unique_ptr<SdlSoundPlayer> sound;
};

TEST_F(SdlSoundPlayerTest, TheNinePlanetSoundsAreShipped) {
  for (int n = 1; n <= 9; ++n) {
    std::string name = "vp" + std::to_string(n);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(settings::kInstallDir) / "sounds" /
                                        (name + ".wav")))
        << name;
    auto loaded = sound->load(name);
    EXPECT_TRUE(loaded.ok()) << loaded.error();
  }
}

TEST_F(SdlSoundPlayerTest, EveryPlayIsANewInstanceUntilStopAll) {
  sound->play("vp3");
  sound->play("vp3");
  sound->play("vp7");
  EXPECT_EQ(sound->playing(), 3);
  sound->stopAll();
  EXPECT_EQ(sound->playing(), 0);
}

TEST_F(SdlSoundPlayerTest, UnknownOrPathLikeNamesPlayNothing) {
  for (std::string name : {"vp10", "", "..", "../sounds/vp1", "sounds/vp1"}) {
    EXPECT_FALSE(sound->load(name).ok()) << name;
    sound->play(name);
  }
  EXPECT_EQ(sound->playing(), 0);
}

// A device that cannot be opened fails with SDL's reason, and the audio library says nothing
// of its own on standard error: the app's one line is all a person sees.
TEST(SdlSoundPlayerNoDeviceTest, FailsWithoutTheAudioLibrarysOwnLines) {
  g6test::TempDir dir;
  const auto captured = dir.path() / "stderr";
  std::fflush(stderr);
  const int saved = ::dup(2);
  std::FILE* file = std::fopen(captured.c_str(), "w");
  ASSERT_NE(file, nullptr);
  ::dup2(::fileno(file), 2);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "g6-no-such-device", 1);
  auto made = SdlSoundPlayer::create(settings::kInstallDir);
  unsetenv("AUDIODEV");
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(file);
  if (made) GTEST_SKIP() << "SDL opened a device named g6-no-such-device";
  EXPECT_NE(made.error().find("audio"), std::string::npos) << made.error();
  std::ifstream in(captured);
  std::stringstream said;
  said << in.rdbuf();
  EXPECT_EQ(said.str(), "");
}

// The device opens on a thread of its own; sounds before it is open play nothing, and the
// outcome arrives as an event of the loop.
class LateSoundPlayerTest : public ::testing::Test {
 protected:
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  std::vector<std::string> failures;

  void deliverUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i)
      if (loop.waitForPost(std::chrono::milliseconds(10))) loop.deliverPosted();
  }
};

TEST_F(LateSoundPlayerTest, PlaysThroughThePlayerOnceItIsOpen) {
  RecordingSoundPlayer* recording = nullptr;
  std::promise<void> go;
  auto opened = go.get_future();
  platform::LateSoundPlayer sound(
      loop,
      [&]() -> platform::Result<std::unique_ptr<platform::SoundPlayer>> {
        opened.wait();
        auto made = std::make_unique<RecordingSoundPlayer>();
        recording = made.get();
        return std::unique_ptr<platform::SoundPlayer>(std::move(made));
      },
      [&](const std::string& why) { failures.push_back(why); });
  sound.play("vp1");
  sound.stopAll();
  EXPECT_FALSE(sound.open());
  go.set_value();
  deliverUntil([&] { return sound.open(); });
  ASSERT_TRUE(sound.open());
  sound.play("vp2");
  // A module's own sound goes through as well, and its release stops it.
  auto tick = std::make_shared<const platform::DecodedSound>();
  sound.play("tick", tick);
  EXPECT_EQ(recording->playingDecoded(), 1);
  sound.release(*tick);
  EXPECT_EQ(recording->playingDecoded(), 0);
  sound.stopAll();
  EXPECT_EQ(recording->played(), (std::vector<std::string>{"vp2", "tick"}));
  EXPECT_EQ(recording->stops(), 1);
  EXPECT_TRUE(failures.empty());
}

TEST_F(LateSoundPlayerTest, AFailureIsToldOnceOnTheLoopsThreadAndSoundsStaySilent) {
  const auto loopThread = std::this_thread::get_id();
  std::thread::id toldOn;
  platform::LateSoundPlayer sound(
      loop,
      []() -> platform::Result<std::unique_ptr<platform::SoundPlayer>> {
        return platform::Error{"audio device: none"};
      },
      [&](const std::string& why) {
        failures.push_back(why);
        toldOn = std::this_thread::get_id();
      });
  deliverUntil([&] { return !failures.empty(); });
  loop.deliverPosted();
  EXPECT_EQ(failures, (std::vector<std::string>{"audio device: none"}));
  EXPECT_EQ(toldOn, loopThread);
  sound.play("vp1");
  EXPECT_FALSE(sound.open());
}

// Gone before the outcome is delivered: the player it opened closes with it, and the event
// left in the loop does nothing.
TEST_F(LateSoundPlayerTest, GoingBeforeTheOutcomeArrivesClosesWhatItOpened) {
  auto closed = std::make_shared<bool>(false);
  struct Closing final : platform::SoundPlayer {
    std::shared_ptr<bool> closed;
    ~Closing() override { *closed = true; }
    platform::SoundInstance play(const std::string&) override { return 0; }
    platform::SoundInstance play(const std::string&,
                                 const std::shared_ptr<const platform::DecodedSound>&) override {
      return 0;
    }
    void stop(platform::SoundInstance) override {}
    void release(const platform::DecodedSound&) override {}
    void stopAll() override {}
  };
  {
    platform::LateSoundPlayer sound(
        loop,
        [closed]() -> platform::Result<std::unique_ptr<platform::SoundPlayer>> {
          auto made = std::make_unique<Closing>();
          made->closed = closed;
          return std::unique_ptr<platform::SoundPlayer>(std::move(made));
        },
        [&](const std::string& why) { failures.push_back(why); });
  }
  EXPECT_TRUE(*closed);
  loop.deliverPosted();
  EXPECT_TRUE(failures.empty());
}

std::vector<std::uint8_t> soundFile(const std::string& name) {
  std::ifstream in(std::string(G6_SOUND_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// Files written by oggenc and sox come out in the one format, as long as they last.
TEST(DecodeSoundTest, OggAndWavComeOutAtTheCommonRateAsLongAsTheyLast) {
  struct Case {
    std::string file;
    platform::SoundFormat format;
    double seconds;
  };
  for (const Case& c : {Case{"tick.ogg", platform::SoundFormat::OggVorbis, 0.5},
                        Case{"tone.wav", platform::SoundFormat::Wav, 0.25}}) {
    auto sound = platform::decodeSound(soundFile(c.file), c.format, 1 << 20);
    ASSERT_TRUE(sound.ok()) << c.file << ": " << sound.error();
    double seconds =
        static_cast<double>((*sound)->bytes()) / platform::DecodedSound::kBytesPerSecond;
    EXPECT_NEAR(seconds, c.seconds, 0.01) << c.file;
  }
  auto wav =
      platform::decodeSound(bytesOf(g6test::silentWav(1)), platform::SoundFormat::Wav, 1 << 20);
  ASSERT_TRUE(wav.ok()) << wav.error();
  EXPECT_NEAR(static_cast<double>((*wav)->bytes()), platform::DecodedSound::kBytesPerSecond, 64);
}

// `ogg` with the granule position of its last page, which gives the stream's length, set to
// `granule`, and the page's checksum made anew to fit.
std::vector<std::uint8_t> withLastGranule(std::vector<std::uint8_t> ogg, std::uint64_t granule) {
  std::size_t page = 0;
  for (std::size_t at = 0; at + 4 <= ogg.size(); ++at)
    if (std::memcmp(&ogg[at], "OggS", 4) == 0) page = at;
  for (int i = 0; i < 8; ++i) ogg[page + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
  std::size_t end = page + 27 + ogg[page + 26];
  for (std::size_t i = 0; i < ogg[page + 26]; ++i) end += ogg[page + 27 + i];
  std::fill_n(ogg.begin() + static_cast<std::ptrdiff_t>(page) + 22, 4, 0);
  std::uint32_t crc = 0;
  for (std::size_t i = page; i < end; ++i) {
    crc ^= std::uint32_t(ogg[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) ogg[page + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return ogg;
}

// A sound's header tells its length: a sound past the allowance is refused before any of it is
// decoded. One whose header says less than it holds is decoded as long as it is, and refused as
// soon as what it holds passes the allowance.
TEST(DecodeSoundTest, ALimitRefusesFromTheHeaderAndWhileDecoding) {
  constexpr std::size_t kSecond = platform::DecodedSound::kBytesPerSecond;
  const auto ogg = platform::SoundFormat::OggVorbis;
  const auto minute = soundFile("silence-60s.ogg");  // 8000 samples a second
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
    platform::SoundFormat format;
    std::size_t maxBytes;
    std::string headerSays;    // what create() says; empty: the header fits
    std::string decodingSays;  // what decoding says; empty: the sound
  };
  for (const Case& c : {
           Case{"a WAV of a second", bytesOf(g6test::silentWav(1)), platform::SoundFormat::Wav,
                kSecond / 2, "decodes to more than 88200 bytes", ""},
           Case{"an Ogg of half a second", soundFile("tick.ogg"), ogg, kSecond / 4,
                "decodes to more than 44100 bytes", ""},
           // The memory it takes doubles as the samples outgrow it, and would pass the
           // allowance just before they do.
           Case{"a minute of Ogg that says it lasts 1.35 s", withLastGranule(minute, 10800), ogg,
                std::size_t{2} << 20, "", "decodes to more than 2 MiB"},
           Case{"the same within the allowance", withLastGranule(minute, 8000), ogg,
                std::size_t{16} << 20, "", ""},
           Case{"a minute of Ogg that says it lasts three", withLastGranule(minute, 3 * 480000),
                ogg, std::size_t{32} << 20, "", ""},
       }) {
    SCOPED_TRACE(c.what);
    auto decoder = platform::SoundDecoder::create(c.bytes, c.format, c.maxBytes);
    if (!c.headerSays.empty()) {
      ASSERT_FALSE(decoder.ok());
      EXPECT_EQ(decoder.error(), c.headerSays);
      continue;
    }
    ASSERT_TRUE(decoder.ok()) << decoder.error();
    std::size_t work = 0;
    Result<std::size_t> step = std::size_t{0};
    auto peak = heapPeakDuring([&] {
      while (step && !(*decoder)->done()) {
        step = (*decoder)->decode(64 << 10);
        if (step) work += *step;
      }
    });
    if (!c.decodingSays.empty()) {
      ASSERT_FALSE(step.ok());
      EXPECT_EQ(step.error(), c.decodingSays);
      if (peak) EXPECT_LT(*peak, c.maxBytes * 5 / 2);
      // Samples of about the allowance read and brought out, not the whole minute's.
      EXPECT_LT(work, 2 * c.maxBytes);
      EXPECT_FALSE((*decoder)->decode(64 << 10).ok()) << "a failed decoder goes on";
      continue;
    }
    ASSERT_TRUE(step.ok()) << step.error();
    auto sound = (*decoder)->take();
    ASSERT_TRUE(sound);
    // Less the samples of its last packet, which the Vorbis decoder cuts to what the page says.
    EXPECT_NEAR(static_cast<double>(sound->bytes()) / kSecond, 60, 0.1);
    // What the header said beyond the sound is not kept.
    EXPECT_LT(sound->samples.capacity() * sizeof(std::int16_t),
              sound->bytes() + sound->bytes() / 4);
  }
}

// Sounds just within a module's allowance once decoded, from a few kilobytes of file: the heap
// holds little more than the sound while it is decoded.
TEST(DecodeSoundTest, APeakNearTheSoundItself) {
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
    platform::SoundFormat format;
    double seconds;
  };
  for (const Case& c : {Case{"3 minutes of Ogg at 96 kHz", soundFile("silence-180s-96k.ogg"),
                             platform::SoundFormat::OggVorbis, 180},
                        Case{"3 minutes of WAV at 8 kHz", bytesOf(g6test::silentWav(189)),
                             platform::SoundFormat::Wav, 189}}) {
    SCOPED_TRACE(c.what);
    std::size_t decodedBytes = 0;
    auto peak = heapPeakDuring([&] {
      auto sound = platform::decodeSound(c.bytes, c.format, std::size_t{32} << 20);
      ASSERT_TRUE(sound.ok()) << sound.error();
      decodedBytes = (*sound)->bytes();
    });
    EXPECT_NEAR(static_cast<double>(decodedBytes) / platform::DecodedSound::kBytesPerSecond,
                c.seconds, 0.01);
    if (!peak) GTEST_SKIP() << "no count of the heap without the sanitizer";
    EXPECT_LT(*peak, decodedBytes + decodedBytes / 2)
        << "the heap's peak is " << *peak / 1024 << " KiB for a sound of " << decodedBytes / 1024
        << " KiB";
  }
}

TEST_F(SdlSoundPlayerTest, ADecodedSoundPlaysUntilReleased) {
  auto tick =
      platform::decodeSound(soundFile("tick.ogg"), platform::SoundFormat::OggVorbis, 1 << 20);
  ASSERT_TRUE(tick.ok()) << tick.error();
  sound->play("tick", *tick);
  sound->play("tick", *tick);
  sound->play("vp1");
  EXPECT_EQ(sound->playing(), 3);
  sound->release(**tick);
  EXPECT_EQ(sound->playing(), 1);
  sound->play("tick", *tick);
  EXPECT_EQ(sound->playing(), 2);
  sound->stopAll();
  EXPECT_EQ(sound->playing(), 0);
}

// Two sounds of a minute each, which go on playing for as long as a test runs.
struct Minutes {
  std::shared_ptr<const platform::DecodedSound> first, second;
};
Minutes twoMinutes() {
  auto decode = [] {
    auto made = platform::decodeSound(soundFile("silence-60s.ogg"),
                                      platform::SoundFormat::OggVorbis, 16 << 20);
    EXPECT_TRUE(made.ok()) << made.error();
    return made ? *made : nullptr;
  };
  return {decode(), decode()};
}

constexpr int kMaxPlaying = platform::SoundPlayer::kMaxPlaying;

// Every play is heard until all the channels are busy; then the sound that started first gives
// way to the new one.
TEST_F(SdlSoundPlayerTest, PastItsChannelsTheFirstStartedGivesWay) {
  Minutes m = twoMinutes();
  ASSERT_TRUE(m.first && m.second);
  sound->play("first", m.first);
  for (int i = 1; i < kMaxPlaying; ++i) sound->play("second", m.second);
  EXPECT_EQ(sound->playing(), kMaxPlaying);
  sound->play("second", m.second);
  EXPECT_EQ(sound->playing(), kMaxPlaying);
  sound->release(*m.second);
  EXPECT_EQ(sound->playing(), 0) << "the first sound plays on";
}

// A play's instance stops alone; once it has stopped, its channel's next sound is not its own.
TEST_F(SdlSoundPlayerTest, AnInstanceStopsAloneAndOnlyOnce) {
  Minutes m = twoMinutes();
  ASSERT_TRUE(m.first && m.second);
  platform::SoundInstance first = sound->play("first", m.first);
  platform::SoundInstance second = sound->play("second", m.second);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, first);
  sound->stop(first);
  EXPECT_EQ(sound->playing(), 1);
  platform::SoundInstance third = sound->play("first", m.first);
  sound->stop(first);
  sound->stop(0);
  EXPECT_EQ(sound->playing(), 2);
  sound->stop(third);
  sound->stop(second);
  EXPECT_EQ(sound->playing(), 0);
}

// A sound of a minute started on every frame for a minute, as a module's script can: the mixer
// plays no more than its channels, and they do not grow.
TEST_F(SdlSoundPlayerTest, ASoundStartedOnEveryFrameKeepsTheMixerBounded) {
  Minutes m = twoMinutes();
  ASSERT_TRUE(m.first);
  for (int frame = 0; frame < 60 * 30; ++frame) sound->play("silence", m.first);
  EXPECT_EQ(sound->playing(), kMaxPlaying);
  EXPECT_EQ(sound->channels(), kMaxPlaying);
}

// The recorder keeps the same bound and tells which instances play.
TEST(RecordingSoundPlayerTest, PlaysAsTheMixerDoesPastItsBound) {
  RecordingSoundPlayer sound;
  auto tick = std::make_shared<const platform::DecodedSound>();
  platform::SoundInstance first = sound.play("vp1");
  sound.play("tick", tick);
  for (int i = 2; i < kMaxPlaying; ++i) sound.play("vp2");
  EXPECT_EQ(sound.playing(), kMaxPlaying);
  sound.play("vp3");
  EXPECT_EQ(sound.playing(), kMaxPlaying);
  EXPECT_EQ(sound.playingNames().front(), "tick");
  sound.stop(first);  // already pushed out
  EXPECT_EQ(sound.playing(), kMaxPlaying);
  sound.release(*tick);
  EXPECT_EQ(sound.playingDecoded(), 0);
  EXPECT_EQ(sound.playingNames().back(), "vp3");
  EXPECT_EQ(sound.playing(), kMaxPlaying - 1);
}

// A headless run of hours keeps the latest names, not all of them.
TEST(RecordingSoundPlayerTest, KeepsAtMostItsBoundOfNames) {
  RecordingSoundPlayer sound;
  const std::size_t plays = 3 * RecordingSoundPlayer::kMaxRecorded + 1;
  for (std::size_t i = 0; i < plays; ++i) sound.play("vp" + std::to_string(i % 9 + 1));
  EXPECT_LE(sound.played().size(), RecordingSoundPlayer::kMaxRecorded);
  EXPECT_GE(sound.played().size(), RecordingSoundPlayer::kMaxRecorded / 2);
  EXPECT_EQ(sound.played().back(), "vp" + std::to_string((plays - 1) % 9 + 1));
}

}  // namespace
