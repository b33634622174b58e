#include "command/command.h"

#include <gtest/gtest.h>

namespace zorv::command {
namespace {

TEST(CommandTest, EditingChangesOnlyThisCommand) {
  Command empty;
  Command edited = empty;
  edited.Edit().Index = 3;
  edited.Edit().Help.Hidden = true;
  EXPECT_EQ(empty.Index(), 0);
  EXPECT_FALSE(empty.Hidden());
  EXPECT_EQ(edited.Index(), 3);
  EXPECT_TRUE(edited.Hidden());
  EXPECT_EQ(Command().Index(), 0);

  CommandSummary summary;
  summary.Index = 4;
  Command damaged = Command::Undecoded(PaddedText(std::string(R"({"index": "x"})")), summary);
  EXPECT_EQ(damaged.Index(), 4);
  Command copy = damaged;
  EXPECT_FALSE(copy.Get().ok());
  EXPECT_EQ(damaged.Edit(), Definition{});  // replaced by an empty one
  EXPECT_TRUE(damaged.Get().ok());
  EXPECT_FALSE(copy.Get().ok());
}

}  // namespace
}  // namespace zorv::command
