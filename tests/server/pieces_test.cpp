// The server's small pieces on their own: pupil ids, the Persian calendar, a roster's CSV and a
// file form's parts.

#include <gmock/gmock.h>

#include "server/html.hpp"
#include "server/multipart.hpp"
#include "server/pupil_id.hpp"
#include "server/roster_csv.hpp"

namespace g6test {
namespace {

using namespace grade6::server;

TEST(PupilIdTest, EverySingleWrongDigitAndEverySwapOfNeighboursIsCaught) {
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    // The multiplier and offset spread the seeds out: seed 0 gives 13, seed 1 gives 7932.
    const std::string id = pupilIdFrom(seed * 7919 + 13);
    ASSERT_EQ(id.size(), 8u);
    // A leading zero would be lost wherever the id is read as a number.
    ASSERT_NE(id[0], '0');
    ASSERT_EQ(pupilIdFault(id), std::nullopt) << id;
    for (std::size_t at = 0; at < id.size(); ++at) {
      // Every place is tried with its nine other digits, which makes 72 typos for each id of eight
      // digits.
      for (char digit = '0'; digit <= '9'; ++digit) {
        if (digit == id[at]) continue;
        std::string typo = id;
        typo[at] = digit;
        EXPECT_NE(pupilIdFault(typo), std::nullopt) << typo;
      }
      // Swapping two equal digits gives back the same valid id, so such pairs are left out.
      if (at + 1 < id.size() && id[at] != id[at + 1]) {
        std::string swapped = id;
        std::swap(swapped[at], swapped[at + 1]);
        EXPECT_NE(pupilIdFault(swapped), std::nullopt) << swapped;
      }
    }
  }
  EXPECT_NE(pupilIdFault("1234567"), std::nullopt);
  EXPECT_NE(pupilIdFault("1234567a"), std::nullopt);
  EXPECT_NE(pupilIdFault(""), std::nullopt);
}

TEST(PersianCalendarTest, NowruzAndAnEveningInWinter) {
  int y, m, d;
  persianDate(2024, 3, 20, y, m, d);
  EXPECT_EQ(std::tie(y, m, d), std::make_tuple(1403, 1, 1));
  persianDate(2027, 1, 5, y, m, d);
  EXPECT_EQ(std::tie(y, m, d), std::make_tuple(1405, 10, 15));
  // The same day in March is 1 Farvardin in one year and 30 Esfand in the next, because 1403 is a
  // leap year whose last month has 30 days.
  persianDate(2025, 3, 20, y, m, d);
  EXPECT_EQ(std::tie(y, m, d), std::make_tuple(1403, 12, 30));
  EXPECT_EQ(persianDigits("12:05"), "۱۲:۰۵");
  // The value is rounded to one decimal, 3.46 to 3.5, and written with the Persian decimal sign.
  EXPECT_EQ(persianDecimal(3.46), "۳٫۵");
}

TEST(RosterCsvTest, QuotesLineBreaksAndTheColumnsItsFirstRowNames) {
  // The text opens with a UTF-8 byte order mark, which must not stick to the first column's name.
  // The first row uses semicolons and the others commas, and the columns stand in the order class,
  // name, id.
  auto rows = readRoster("\xEF\xBB\xBF" "کلاس;نام;شناسه\n"
                         "ششم,\"رضایی, \"\"علی\"\"\",\n"
                         "\n"
                         "ششم,\"دو\nسطر\",12345678\r\n"
                         "ششم,کم\n");
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].name, "رضایی, \"علی\"");
  EXPECT_EQ((*rows)[0].className, "ششم");
  EXPECT_EQ((*rows)[0].id, std::nullopt);
  EXPECT_EQ((*rows)[0].line, 2u);
  EXPECT_EQ((*rows)[1].name, "دو\nسطر");
  EXPECT_EQ((*rows)[1].id, "12345678");
  EXPECT_EQ((*rows)[1].line, 4u);
  EXPECT_EQ((*rows)[2].name, "") << "a row short of a field is kept to be refused";
  EXPECT_EQ((*rows)[2].line, 6u);
  // Without a first row of names: id, name, class.
  auto plain = readRoster(",سارا,ششم");
  ASSERT_TRUE(plain);
  EXPECT_EQ((*plain)[0].name, "سارا");
}

TEST(RosterCsvTest, AnUnclosedQuoteOrTooManyRowsIsNoRoster) {
  EXPECT_FALSE(readRoster("name,class\n\"open,x\n"));
  std::string many = "name,class\n";
  // The loop runs one past the limit, so with the limit of 2000 the text holds 2001 rows under its
  // names.
  for (std::size_t i = 0; i <= kMaxRosterRows; ++i) many += "n,c\n";
  auto refused = readRoster(many);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), testing::HasSubstr("more than 2000 rows"));
}

TEST(MultipartTest, ThePartsOfAFileForm) {
  auto boundary = multipartBoundary("multipart/form-data; boundary=----abc");
  ASSERT_EQ(boundary, "----abc");
  EXPECT_EQ(multipartBoundary("text/plain; boundary=x"), std::nullopt);
  // In the body each boundary has two more dashes before it, so ----abc appears as ------abc, and
  // the closing one has two dashes after it as well.
  const std::string body =
      "------abc\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\ntok\r\n"
      "------abc\r\nContent-Disposition: form-data; name=\"roster\"; filename=\"a b.csv\"\r\n"
      "Content-Type: text/csv\r\n\r\nname,class\r\nx,y\r\n------abc--\r\n";
  auto parts = readMultipart(body, *boundary);
  ASSERT_TRUE(parts) << parts.error();
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "csrf");
  EXPECT_EQ((*parts)[0].content, "tok");
  EXPECT_EQ((*parts)[1].filename, "a b.csv");
  // The line break before a boundary belongs to the boundary, so the content ends at y, while the
  // break between the two rows stays.
  EXPECT_EQ((*parts)[1].content, "name,class\r\nx,y");
  // Cutting 20 bytes takes the closing boundary and the last row, so the file's part never ends
  // and the whole body is refused.
  EXPECT_FALSE(readMultipart(body.substr(0, body.size() - 20), *boundary));
  EXPECT_FALSE(readMultipart("------abc\r\nno end of headers", *boundary));
}

}  // namespace
}  // namespace g6test
