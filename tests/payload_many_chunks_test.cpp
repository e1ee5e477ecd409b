// A payload of 150 chunks (30,000,000 bytes), more than the gauge's whole
// percents: the worker reports each percent once, and a stop during a report
// still comes before the next chunk.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/support/copy_run.h"

using namespace testing_support;

namespace {

const char kPlugin[] = "\\Kelvmark.plgn";

std::vector<int> PercentsUpTo(int last) {
  std::vector<int> percents(last + 1);
  std::iota(percents.begin(), percents.end(), 0);
  return percents;
}

}  // namespace

TEST(PayloadCopy, ReportsEachWholePercentOnceFromTheStartTo100) {
  ASSERT_EQ(OwnPayload().size(), static_cast<size_t>(PAYLOAD_SIZE));
  ScratchFolder folder;
  CopyOutcome run = RunCopy({kPlugin}, folder.Path());
  EXPECT_EQ(run.progress, PercentsUpTo(100));
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(run.status, TOperations::StatusDone);
  EXPECT_EQ(run.copiedBytes, PAYLOAD_SIZE);
  EXPECT_TRUE(ReadWholeFile(folder.Path() + kPlugin) == OwnPayload()) << "the plug-in is not the payload";
}

// Each stop comes during the report of its percentage; the chunks after it
// would report nothing until the next percent, and none of them is written.
TEST(PayloadCopy, AStopDuringAReportEndsTheCopyBeforeTheNextChunk) {
  struct Row {
    int percent;
    int64_t written;  // the first chunk that reaches the percent, and all before it
  };
  for (const Row& r : {Row{1, 2 * TOperations::ChunkSize}, Row{50, 75 * TOperations::ChunkSize},
                       Row{99, 149 * TOperations::ChunkSize}}) {
    SCOPED_TRACE(r.percent);
    ScratchFolder folder;
    CopyOutcome run = RunCopy({kPlugin}, folder.Path(), r.percent);
    EXPECT_EQ(run.progress, PercentsUpTo(r.percent));
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.status, TOperations::StatusCancelled);
    EXPECT_EQ(run.copiedBytes, r.written);
    EXPECT_TRUE(folder.FileNames().empty());
  }
}
