// A payload of exactly two chunks (400000 bytes): no empty third write, and the last report is 100.
#include <gtest/gtest.h>

#include "tests/support/copy_run.h"

using namespace testing_support;

TEST(PayloadCopy, AnExactMultipleOfTheChunkSizeEndsOn100) {
  ASSERT_EQ(OwnPayload().size(), static_cast<size_t>(PAYLOAD_SIZE));
  ScratchFolder folder;
  CopyOutcome run = RunCopy({"\\Kelvmark.plgn"}, folder.Path());
  EXPECT_EQ(run.progress, (std::vector<int>{0, 50, 100}));
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(run.status, TOperations::StatusDone);
  EXPECT_EQ(ReadWholeFile(folder.Path() + "\\Kelvmark.plgn"), OwnPayload());
}
