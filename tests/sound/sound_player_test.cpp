#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "build_settings.hpp"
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

}  // namespace
