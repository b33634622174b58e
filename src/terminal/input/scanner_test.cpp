#include "terminal/input/scanner.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "platform/handle.h"
#include "support/testing/piped_input.h"

namespace zorv::input {
namespace {

struct ScanResult {
  std::vector<std::string> lines;
  std::optional<std::string> err;
};

ScanResult scanAll(LineScanner scanner) {
  ScanResult result;
  while (scanner.Scan()) result.lines.push_back(scanner.Bytes());
  result.err = scanner.Err();
  return result;
}

TEST(LineScannerTest, SplitsLinesAndDropsCarriageReturns) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"a\rb\r\n", {"a\rb"}},
      {"last\r", {"last"}},
      {"ünï\tcode \"quoted\"\n", {"ünï\tcode \"quoted\""}},
  };
  for (const Case& c : cases) {
    const ScanResult result = scanAll(NewStringScanner(c.input));
    EXPECT_EQ(result.lines, c.lines) << c.input;
    EXPECT_EQ(result.err, std::nullopt) << c.input;
  }
}

TEST(LineScannerTest, LineMustFitTheBufferWithItsLineEnd) {
  const std::string longest(kMaxLineBytes - 1, 'x');
  ScanResult fits = scanAll(NewStringScanner(longest + "\nnext\n"));
  ASSERT_EQ(fits.lines.size(), 2u);
  EXPECT_EQ(fits.lines[0], longest);
  EXPECT_EQ(fits.err, std::nullopt);

  EXPECT_EQ(scanAll(NewStringScanner(longest)).lines, std::vector<std::string>{longest});

  for (const std::string& tooLong :
       {std::string(kMaxLineBytes, 'x') + "\n", std::string(kMaxLineBytes, 'x'), longest + "\r\n",
        "short\n" + std::string(3 * kMaxLineBytes, 'y')}) {
    ScanResult result = scanAll(NewStringScanner(tooLong));
    EXPECT_LE(result.lines.size(), 1u);
    EXPECT_EQ(result.err, std::string(kLineTooLongText));
  }
}

TEST(LineScannerTest, ScannersOverOneSourceLoseNoReadAheadInput) {
  const int in = testsupport::PipeHolding("first\nsecond\nthird");
  ASSERT_GE(in, 0);
  std::shared_ptr<LineSource> source = NewFdSource(in);
  std::vector<std::string> answers;
  for (int question = 0; question < 3; ++question) {
    LineScanner scanner(source);  // every question makes its own scanner
    ASSERT_TRUE(scanner.Scan());
    answers.push_back(scanner.Bytes());
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"first", "second", "third"}));
  LineScanner after(source);
  EXPECT_FALSE(after.Scan());
  EXPECT_EQ(after.Err(), std::nullopt);
  platform::CloseDescriptor(in);
}

#ifndef _WIN32
// POSIX only: a descriptor of a folder, whose reads fail.
TEST(LineScannerTest, ReadErrorStopsTheScannerWithTheSystemText) {
  const int folder = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  LineScanner scanner(NewFdSource(folder));
  EXPECT_FALSE(scanner.Scan());
  EXPECT_EQ(scanner.Err(), std::string("Is a directory"));
  close(folder);
}
#endif

TEST(LineScannerTest, TakeBytesHandsTheLineOverAndTheNextScanGoesOn) {
  LineScanner scanner = NewStringScanner("s3cret\nnext\n");
  ASSERT_TRUE(scanner.Scan());
  const std::string taken = scanner.TakeBytes();
  EXPECT_EQ(taken, "s3cret");
  EXPECT_EQ(scanner.Bytes(), "");
  ASSERT_TRUE(scanner.Scan());
  EXPECT_EQ(scanner.Bytes(), "next");
  EXPECT_FALSE(scanner.Scan());
}

}  // namespace
}  // namespace zorv::input
