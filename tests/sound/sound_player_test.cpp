#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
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
#include "platform/sound/sound_player.hpp"
#include "tests/support/temp_dir.hpp"

using platform::RecordingSoundPlayer;
using platform::SdlSoundPlayer;

namespace {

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

TEST(DecodeSoundTest, ALimitRefusesBeforeAndWhileDecoding) {
  // The WAV's header gives its length; the Ogg's is found out decoding.
  auto wav = platform::decodeSound(bytesOf(g6test::silentWav(1)), platform::SoundFormat::Wav,
                                   platform::DecodedSound::kBytesPerSecond / 2);
  EXPECT_FALSE(wav.ok());
  auto ogg = platform::decodeSound(soundFile("tick.ogg"), platform::SoundFormat::OggVorbis,
                                   platform::DecodedSound::kBytesPerSecond / 4);
  ASSERT_FALSE(ogg.ok());
  EXPECT_EQ(ogg.error(), "decodes to more than 44100 bytes");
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
