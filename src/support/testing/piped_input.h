#pragma once

// Test support: a pipe that already holds some input, written whole and with
// its write end closed, so that a reader gets the input and then its end.
// The read end is a descriptor (on Windows one of the C runtime's).

#include <gtest/gtest.h>

#include <string>

#include "platform/handle.h"
#include "platform/process.h"
#include "platform/streams.h"

namespace zorv::testsupport {

// The read end of a pipe holding `input` (at most the pipe's capacity, some
// 64 KiB), owned by the caller; -1 when no pipe could be made.
inline int PipeHolding(const std::string& input) {
  int fds[2];
  if (platform::MakePipe(fds)) {
    ADD_FAILURE() << "no pipe";
    return -1;
  }
  platform::UniqueFd writeEnd(fds[1]);
  EXPECT_TRUE(input.empty() || platform::WriteAll(fds[1], input));
  return fds[0];
}

}  // namespace zorv::testsupport
