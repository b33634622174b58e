#include "terminal/input/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::input {
namespace {

// A one-row terminal that understands what the editor writes: text at the
// cursor (overwriting), cursor left and right by n columns, and the line end.
// Every code point here takes one column.
class Row {
 public:
  void Apply(const std::string& echo) {
    size_t i = 0;
    while (i < echo.size()) {
      if (echo.compare(i, 2, "\x1b[") == 0) {
        size_t j = i + 2;
        size_t n = 0;
        while (j < echo.size() && std::isdigit(static_cast<unsigned char>(echo[j]))) {
          n = n * 10 + static_cast<size_t>(echo[j] - '0');
          ++j;
        }
        ASSERT_LT(j, echo.size());
        ASSERT_TRUE(echo[j] == 'C' || echo[j] == 'D') << echo;
        if (echo[j] == 'D') {
          ASSERT_LE(n, column_) << "cursor moved before the line start";
          column_ -= n;
        } else {
          column_ += n;
        }
        i = j + 1;
      } else if (echo.compare(i, 2, "\r\n") == 0) {
        ended_ = true;
        i += 2;
      } else {
        size_t length = 1;
        while (i + length < echo.size() && (echo[i + length] & 0xc0) == 0x80) ++length;
        if (cells_.size() <= column_) cells_.resize(column_ + 1, " ");
        cells_[column_++] = echo.substr(i, length);
        i += length;
      }
    }
  }
  // The row without trailing blanks.
  std::string Text() const {
    std::string text;
    for (const auto& c : cells_) text += c;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  size_t Column() const { return column_; }
  bool Ended() const { return ended_; }

 private:
  std::vector<std::string> cells_;
  size_t column_ = 0;
  bool ended_ = false;
};

struct Typed {
  LineEditor::Outcome outcome = LineEditor::Outcome::Continue;
  std::string line;
  Row row;
};

// Feeds the keys one byte at a time and checks after every byte that the
// row shows the line with the cursor in its place.
Typed type(const std::string& keys) {
  Typed t;
  LineEditor editor;
  for (unsigned char byte : keys) {
    std::string echo;
    t.outcome = editor.Feed(byte, echo);
    t.row.Apply(echo);
    if (t.outcome != LineEditor::Outcome::Continue) break;
    std::string shown = editor.Line();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(t.row.Text(), shown) << "after byte " << int(byte) << " of " << keys;
    EXPECT_EQ(t.row.Column(), DisplayWidth(editor.Line().substr(0, editor.Cursor())));
  }
  t.line = editor.Line();
  return t;
}

TEST(LineEditorTest, EditingKeysChangeLineAndScreenAlike) {
  struct Case {
    std::string keys;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"hello\r", "hello"},
      {"hello\n", "hello"},
      {"hell\x7f\x7fllo\r", "hello"},
      {"hllo\x1b[D\x1b[D\x1b[De\r", "hello"},
      {"ello\x1b[Hh\x1b[F!\r", "hello!"},
      {"ello\x01h\x05!\r", "hello!"},
      {"ello\x1bOHh\x1bOF!\r", "hello!"},
      {"ello\x1b[1~h\x1b[4~!\r", "hello!"},
      {"ello\x1b[7~h\x1b[8~!\r", "hello!"},
      {"hexllo\x02\x02\x02\x08\x06\x06\r", "hello"},
      {"helxlo\x1b[D\x1b[D\x1b[D\x1b[3~\r", "hello"},
      {"helxlo\x01\x06\x06\x06\x04\r", "hello"},
      {"junk hello\x01\x06\x06\x06\x06\x06\x15\r", "hello"},
      {"hello junk\x01\x1b[C\x1b[C\x1b[C\x1b[C\x1b[C\x0b\r", "hello"},
      {"\x7f\x1b[D\x1b[3~\x0b\x15hi\x1b[C\x1b[C\r", "hi"},
      {"grüße\x7f\x7f\x7fsse\r", "grsse"},
      {"gre\x1b[Dü\x1b[C\x1b[D\x1b[D\x7f\r", "güe"},
      {"\"quo'ted\"\t\r", "\"quo'ted\""},
      {"a\x1bxb\r", "axb"},
      {"a\x1b[Ab\x1b[B\r", "ab"},
  };
  for (const Case& c : cases) {
    const Typed t = type(c.keys);
    EXPECT_EQ(t.outcome, LineEditor::Outcome::Done) << c.keys;
    EXPECT_EQ(t.line, c.line) << c.keys;
    EXPECT_TRUE(t.row.Ended()) << c.keys;
  }
}

TEST(LineEditorTest, CtrlCAlwaysAndCtrlDOnAnEmptyLineEndTheInput) {
  EXPECT_EQ(type("\x03").outcome, LineEditor::Outcome::EndOfInput);
  EXPECT_EQ(type("some text\x03").outcome, LineEditor::Outcome::EndOfInput);
  EXPECT_EQ(type("\x04").outcome, LineEditor::Outcome::EndOfInput);
  EXPECT_EQ(type("x\x7f\x04").outcome, LineEditor::Outcome::EndOfInput);
  const Typed notEmpty = type("ab\x04\r");
  EXPECT_EQ(notEmpty.outcome, LineEditor::Outcome::Done);
  EXPECT_EQ(notEmpty.line, "ab");
}

TEST(LineEditorTest, WideCharactersMoveTheCursorByTheirWidth) {
  LineEditor editor;
  std::string echo;
  for (unsigned char b : std::string("日本")) editor.Feed(b, echo);
  echo.clear();
  editor.Feed(0x1b, echo);
  editor.Feed('[', echo);
  editor.Feed('D', echo);
  EXPECT_EQ(echo, "\x1b[2D");
  EXPECT_EQ(DisplayWidth("日本x"), 5u);
  EXPECT_EQ(DisplayWidth("e\xcc\x81"), 1u);  // e with a combining accent
}

}  // namespace
}  // namespace zorv::input
