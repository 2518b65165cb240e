// Sizes read from the headers of pictures written by other tools (cjpeg, ImageMagick, Python's
// zlib, SDL2_image through libpng and libjpeg), and the same files cut short or broken by hand.
#include "platform/picture/picture_header.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/storage/storage.hpp"
#include "tests/picture/picture_files.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using platform::Bytes;
using platform::PictureFormat;

Bytes fixture(const std::string& name) {
  auto bytes = platform::readWholeFile(std::string(G6_PICTURE_FIXTURES "/") + name);
  EXPECT_TRUE(bytes) << name;
  return bytes ? *bytes : Bytes{};
}

Bytes written(g6test::PictureFormat format, int width, int height) {
  g6test::TempDir dir;
  g6test::writePicture(dir / "picture", format, width, height, {1, 2, 3});
  auto bytes = platform::readWholeFile(dir / "picture");
  return bytes ? *bytes : Bytes{};
}

Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes inserted(Bytes bytes, std::size_t at, const Bytes& piece) {
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
  return bytes;
}

// A marker segment of `size` bytes of data.
Bytes segment(std::uint8_t marker, std::size_t size, std::uint8_t fill = 0) {
  std::size_t length = size + 2;
  Bytes bytes{0xff, marker, static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(length & 0xff)};
  bytes.resize(bytes.size() + size, fill);
  return bytes;
}

// Where a fixture's baseline frame header (FF C0) begins.
std::size_t frameHeaderAt(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) return i;
  ADD_FAILURE() << "no SOF0";
  return 0;
}

Bytes patched(Bytes bytes, std::size_t at, const Bytes& piece) {
  std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

struct HeaderCase {
  const char* name;
  std::function<Bytes()> bytes;
  std::optional<platform::PictureHeader> header;  // none: refused
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

class PictureHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeaderTest, ReadsTheSizeOrRefuses) {
  const HeaderCase& c = GetParam();
  Bytes bytes = c.bytes();
  auto header = platform::readPictureHeader(bytes);
  if (!c.header) {
    EXPECT_FALSE(header.ok()) << header->width << "x" << header->height;
    return;
  }
  ASSERT_TRUE(header.ok()) << header.error();
  EXPECT_EQ(header->format, c.header->format);
  EXPECT_EQ(header->width, c.header->width);
  EXPECT_EQ(header->height, c.header->height);
}

const std::string kBaseline = "green-24x16.jpg";
const std::string kGrey = "grey-20x12.jpg";  // written by ImageMagick: one component
constexpr std::size_t kPngIhdrEnd = 8 + 8 + 13 + 4;

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureHeaderTest,
    ::testing::Values(
        HeaderCase{"png_huge", [] { return fixture("huge-20000x20000.png"); },
                   platform::PictureHeader{PictureFormat::Png, 20000, 20000}},
        HeaderCase{"png_wide", [] { return fixture("wide-40000x8.png"); },
                   platform::PictureHeader{PictureFormat::Png, 40000, 8}},
        HeaderCase{"png_header_only",
                   [] { return cut(fixture("huge-20000x20000.png"), kPngIhdrEnd); },
                   platform::PictureHeader{PictureFormat::Png, 20000, 20000}},
        HeaderCase{"png_libpng", [] { return written(g6test::PictureFormat::Png, 30, 20); },
                   platform::PictureHeader{PictureFormat::Png, 30, 20}},
        HeaderCase{"jpeg_baseline", [] { return fixture(kBaseline); },
                   platform::PictureHeader{PictureFormat::Jpeg, 24, 16}},
        HeaderCase{"jpeg_progressive", [] { return fixture("green-33x17-progressive.jpg"); },
                   platform::PictureHeader{PictureFormat::Jpeg, 33, 17}},
        HeaderCase{"jpeg_arithmetic", [] { return fixture("green-17x33-arithmetic.jpg"); },
                   platform::PictureHeader{PictureFormat::Jpeg, 17, 33}},
        HeaderCase{"jpeg_libjpeg", [] { return written(g6test::PictureFormat::Jpeg, 30, 20); },
                   platform::PictureHeader{PictureFormat::Jpeg, 30, 20}},
        HeaderCase{"jpeg_imagemagick_grey", [] { return fixture(kGrey); },
                   platform::PictureHeader{PictureFormat::Jpeg, 20, 12}},
        // Camera files carry tens of kilobytes of metadata before the frame header.
        HeaderCase{"jpeg_frame_after_big_segments",
                   [] {
                     Bytes big = segment(0xe1, 65533, 0xc0);
                     Bytes more = segment(0xe2, 30000, 0xff);
                     Bytes comment = segment(0xfe, 100, 0xd9);
                     big.insert(big.end(), more.begin(), more.end());
                     big.insert(big.end(), comment.begin(), comment.end());
                     big.push_back(0xff);  // a fill byte before the next marker
                     return inserted(fixture(kBaseline), 2, big);
                   },
                   platform::PictureHeader{PictureFormat::Jpeg, 24, 16}},

        HeaderCase{"empty", [] { return Bytes{}; }, std::nullopt},
        HeaderCase{"text", [] { return Bytes{'<', 'h', 't', 'm', 'l', '>'}; }, std::nullopt},
        HeaderCase{"bmp", [] { return written(g6test::PictureFormat::Bmp, 30, 20); }, std::nullopt},
        HeaderCase{"png_signature_only", [] { return cut(fixture("wide-40000x8.png"), 8); },
                   std::nullopt},
        HeaderCase{"png_cut_in_ihdr", [] { return cut(fixture("wide-40000x8.png"), 20); },
                   std::nullopt},
        // The first chunk of a PNG must be IHDR; a decoder refuses any other first.
        HeaderCase{"png_chunk_before_ihdr",
                   [] {
                     Bytes gamma{0, 0, 0, 4, 'g', 'A', 'M', 'A', 0, 0, 0xb1, 0x8f, 1, 2, 3, 4};
                     return inserted(fixture("wide-40000x8.png"), 8, gamma);
                   },
                   std::nullopt},
        HeaderCase{"png_zero_width",
                   [] {
                     return patched(fixture("wide-40000x8.png"), 16, {0, 0, 0, 0});
                   },
                   std::nullopt},
        HeaderCase{"png_side_past_its_format",
                   [] {
                     return patched(fixture("wide-40000x8.png"), 16, {0x80, 0, 0, 0});
                   },
                   std::nullopt},
        HeaderCase{"jpeg_cut_before_frame_header",
                   [] {
                     Bytes jpeg = fixture(kBaseline);
                     return cut(jpeg, frameHeaderAt(jpeg) - 10);
                   },
                   std::nullopt},
        HeaderCase{"jpeg_cut_in_frame_header",
                   [] {
                     Bytes jpeg = fixture(kBaseline);
                     return cut(jpeg, frameHeaderAt(jpeg) + 6);
                   },
                   std::nullopt},
        // A frame header whose length ends before its width: what follows it is another
        // segment, whose marker read as a width would make the picture 65499 wide.
        HeaderCase{"jpeg_frame_header_shorter_than_its_fields",
                   [] {
                     Bytes jpeg{0xff, 0xd8, 0xff, 0xc0, 0x00, 0x05, 0x08, 0x00, 0x10};
                     Bytes table = segment(0xdb, 65, 1);
                     jpeg.insert(jpeg.end(), table.begin(), table.end());
                     return jpeg;
                   },
                   std::nullopt},
        HeaderCase{"jpeg_imagemagick_frame_header_length_cut_to_7",
                   [] {
                     Bytes jpeg = fixture(kGrey);
                     return patched(jpeg, frameHeaderAt(jpeg) + 2, {0x00, 0x07});
                   },
                   std::nullopt},
        HeaderCase{"jpeg_segment_past_the_end",
                   [] { return cut(inserted(fixture(kBaseline), 2, segment(0xe1, 60000)), 3000); },
                   std::nullopt},
        HeaderCase{"jpeg_data_before_frame_header",
                   [] { return inserted(fixture(kBaseline), 2, segment(0xda, 10)); }, std::nullopt},
        HeaderCase{"jpeg_garbage_between_segments",
                   [] {
                     return inserted(fixture(kBaseline), 2, {0x00, 0x12});
                   },
                   std::nullopt},
        // Height 0 means "given later" (DNL), which the decoders refuse.
        HeaderCase{"jpeg_zero_height",
                   [] {
                     Bytes jpeg = fixture(kBaseline);
                     return patched(jpeg, frameHeaderAt(jpeg) + 5, {0, 0});
                   },
                   std::nullopt}),
    g6test::byName);

}  // namespace
