// Writes the sounds the app ships into the folder given, as 16-bit mono PCM: the planet sounds
// vp1.wav to vp9.wav, short chimes, one pitch per planet rising along a pentatonic scale; and
// the answer sounds a module's marks play, right.wav (two bright notes rising) and wrong.wav
// (two low notes falling).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds each sound from sine waves as 16-bit samples, wraps it in a WAV header and saves it as a
// file of its own. main gathers named sample lists from chime and notes, then passes each to wav,
// which lays out the bytes through put16 and put32. Synthesis and header share one sample rate; if
// they differed, the sounds would play at the wrong pitch and length.
constexpr int kRate = 22050;
constexpr double kSeconds = 0.35;
constexpr double kPitches[9] = {523.25,  587.33,  659.25,  783.99, 880.00,
                                1046.50, 1174.66, 1318.51, 1567.98};

// Low byte first, as WAV numbers are stored: 0x1234 is appended as 0x34, 0x12.
void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value & 0xffff));
  put16(out, static_cast<std::uint16_t>(value >> 16));
}

std::vector<std::int16_t> chime(double pitch) {
  // 22050 * 0.35 is 7717.5, cut to 7717 samples.
  const int count = static_cast<int>(kRate * kSeconds);
  std::vector<std::int16_t> samples(count);
  for (int i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The gain climbs from 0 to 1 over the first 8 ms, since a sudden start would be heard as a
    // click.
    double attack = std::min(1.0, t / 0.008);
    double envelope = attack * std::exp(-t * 9.0);
    double wave = std::sin(2 * std::numbers::pi * pitch * t) +
                  0.3 * std::sin(2 * std::numbers::pi * 2 * pitch * t);
    // The two sines together stay within 1.3 either way, so after the division and the 0.6 no
    // sample passes 19660 and the cast to 16 bits cannot overflow.
    samples[i] = static_cast<std::int16_t>(std::lround(wave / 1.3 * envelope * 0.6 * 32767));
  }
  return samples;
}

// Notes one after the other, each a chime of `seconds`.
std::vector<std::int16_t> notes(std::initializer_list<double> pitches, double seconds,
                                double decay) {
  std::vector<std::int16_t> samples;
  const int count = static_cast<int>(kRate * seconds);
  for (double pitch : pitches)
    for (int i = 0; i < count; ++i) {
      // Time restarts at zero for each pitch, giving every note its own attack and decay.
      double t = static_cast<double>(i) / kRate;
      double envelope = std::min(1.0, t / 0.006) * std::exp(-t * decay);
      double wave = std::sin(2 * std::numbers::pi * pitch * t) +
                    0.25 * std::sin(2 * std::numbers::pi * 3 * pitch * t);
      samples.push_back(
          static_cast<std::int16_t>(std::lround(wave / 1.25 * envelope * 0.6 * 32767)));
    }
  return samples;
}

std::string wav(const std::vector<std::int16_t>& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // chunk's header, then the samples. A chime's 15434 data bytes give 15470.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  // Bytes per second, then bytes per sample and bits per sample; the three must change together.
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (std::int16_t sample : samples) put16(out, static_cast<std::uint16_t>(sample));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code error;
  // A failure here does not throw; it shows when the first file cannot be written.
  std::filesystem::create_directories(folder, error);
  std::vector<std::pair<std::string, std::vector<std::int16_t>>> sounds;
  for (int n = 1; n <= 9; ++n)
    sounds.emplace_back("vp" + std::to_string(n), chime(kPitches[n - 1]));
  sounds.emplace_back("right", notes({880.00, 1318.51}, 0.16, 10));
  sounds.emplace_back("wrong", notes({233.08, 174.61}, 0.2, 6));
  for (const auto& [name, samples] : sounds) {
    auto file = folder / (name + ".wav");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string bytes = wav(samples);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in error, so this covers opening and writing. Files
    // already written stay.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
