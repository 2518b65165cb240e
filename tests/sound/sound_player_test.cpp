#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fstream>
#include <iterator>

#include "../support/module_assets.hpp"
#include "build_settings.hpp"
#include "platform/sound/decoded_sound.hpp"
#include "platform/sound/sdl_sound_player.hpp"
#include "platform/sound/sound_player.hpp"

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

TEST_F(SdlSoundPlayerTest, MoreInstancesThanChannelsAllPlay) {
  for (int i = 0; i < 40; ++i) sound->play("vp1");
  EXPECT_EQ(sound->playing(), 40);
}

TEST_F(SdlSoundPlayerTest, UnknownOrPathLikeNamesPlayNothing) {
  for (std::string name : {"vp10", "", "..", "../sounds/vp1", "sounds/vp1"}) {
    EXPECT_FALSE(sound->load(name).ok()) << name;
    sound->play(name);
  }
  EXPECT_EQ(sound->playing(), 0);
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

}  // namespace
