// The copy worker writing this test's own 521728-byte FILE1 resource into real
// folders under Wine: progress, stops, and the failures a user's machine can give.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/handles.h"
#include "tests/support/copy_run.h"
#include "tests/support/file_holder.h"
#include "tests/support/installer_process.h"

using namespace testing_support;

namespace {

const char kPlugin[] = "\\Kelvmark.plgn";
const char kEarlier[] = "an earlier plug-in, to be kept";

using Files = std::vector<std::string>;

// The temporary names are as long as the target's, so any target path fits
// them, and never the target's own.
TEST(TemporaryName, IsTheTargetsWithItsLastCharacterChanged) {
  struct Row {
    const char* target;
    int index;
    const char* temporary;
  };
  for (const Row& r : {Row{"C:\\Host\\Kelvmark.plgn", 0, "C:\\Host\\Kelvmark.plg~"},
                       Row{"C:\\Host\\Kelvmark.plgn", 1, "C:\\Host\\Kelvmark.plg_"},
                       Row{"C:\\Host\\Kelvmark.plgn", 6, "C:\\Host\\Kelvmark.plg&"},
                       Row{"C:\\Host\\Kelvmark.plg~", 0, "C:\\Host\\Kelvmark.plg_"},
                       Row{"C:\\Host\\Kelvmark.plg~", 6, "C:\\Host\\Kelvmark.plg="},
                       Row{"C:\\Host\\Kelvmark.plg$", 4, "C:\\Host\\Kelvmark.plg%"}, Row{"x", 0, "~"}}) {
    EXPECT_EQ(TemporaryPathFor(r.target, r.index), r.temporary) << r.target << " " << r.index;
  }
  for (const char* target : {"C:\\Host\\Kelvmark.plgn", "C:\\Host\\Kelvmark.plg~", "C:\\Host\\Kelvmark.plg="}) {
    std::vector<std::string> names;
    for (int index = 0; index < kTemporaryNames; ++index) names.push_back(TemporaryPathFor(target, index));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << target;
    EXPECT_EQ(std::count(names.begin(), names.end(), target), 0) << target;
    for (const std::string& name : names) EXPECT_EQ(name.size(), std::string(target).size()) << name;
    EXPECT_EQ(TemporaryPathFor(target, kTemporaryNames), "") << target;
  }
}

// A target read by characters of its code page: a double-byte last character
// gives way whole, and one whose second byte is 0x5C is no folder's backslash.
TEST(TemporaryName, ADoubleByteLastCharacterGivesWayWhole) {
  struct Row {
    UINT codePage;
    const char* target;
    const char* temporary;
  } rows[] = {
      {932, "C:\\Host\\\x83\x5C\x83\x74\x83\x67", "C:\\Host\\\x83\x5C\x83\x74~"},  // ソフト
      {932, "C:\\Host\\\x95\x5C", "C:\\Host\\~"},                                  // 表
      {932, "C:\\Host\\\x95\x5C\\", "C:\\Host\\\x95\x5C\\~"},
      {1251, "C:\\\xCF\xF0\xEE\\\xF4\xE0\xE9\xEB", "C:\\\xCF\xF0\xEE\\\xF4\xE0\xE9~"},
      {1252, "C:\\Host\\\x95\x5C", "C:\\Host\\\x95\x5C~"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(TemporaryPathFor(r.target, 0, r.codePage), r.temporary) << r.codePage << " " << r.target;
}

// Files that runs killed between making a temporary file and its rename left
// at the temporary names: the next copy installs and leaves none of them.
TEST(PayloadCopy, FilesLeftAtTheTemporaryNamesAreReplacedAndRemoved) {
  struct Row {
    const char* name;
    int leftovers;  // at the first this many names
    bool earlier;
  };
  for (const Row& r :
       {Row{"at the first two names", 2, false}, Row{"at the first two, over an earlier plug-in", 2, true},
        Row{"at all but the last", kTemporaryNames - 1, false}, Row{"at the spares only", -2, false}}) {
    SCOPED_TRACE(r.name);
    ScratchFolder folder;
    const std::string target = folder.Path() + kPlugin;
    if (r.earlier) WriteWholeFile(target, kEarlier);
    const int first = r.leftovers < 0 ? 1 : 0;
    const int count = r.leftovers < 0 ? -r.leftovers : r.leftovers;
    for (int index = first; index < first + count; ++index)
      WriteWholeFile(TemporaryPathFor(target, index), "left by a killed run");
    CopyOutcome run = RunCopy({kPlugin}, folder.Path());
    for (const ReportedError& error : run.errors) ADD_FAILURE() << error.stage << error.code;
    EXPECT_EQ(run.status, TOperations::StatusDone);
    EXPECT_TRUE(ReadWholeFile(target) == OwnPayload()) << "the plug-in is not the payload";
    EXPECT_EQ(folder.FileNames(), Files{"Kelvmark.plgn"});
  }
}

// What the gauge shows: the quotient rounded down, also where the product
// with 100 needs more than 32 bits.
TEST(PayloadCopy, TheWholePercentIsRoundedDown) {
  struct Row {
    int64_t part, whole;
    int percent;
  };
  for (const Row& r : {Row{0, 521728, 0}, Row{200000, 521728, 38}, Row{400000, 521728, 76}, Row{521727, 521728, 99},
                       Row{521728, 521728, 100}, Row{1, 3, 33}, Row{2, 3, 66}, Row{4294967295, 4294967296, 99},
                       Row{42949673, 4294967296, 1}, Row{42949672, 4294967296, 0}, Row{5, 0, 100}, Row{0, 0, 100}}) {
    EXPECT_EQ(WholePercent(r.part, r.whole), r.percent) << r.part << " of " << r.whole;
  }
}

TEST(PayloadCopy, WritesThePayloadInChunksReportingTheWholeSetsPercentage) {
  ASSERT_EQ(OwnPayload().size(), static_cast<size_t>(PAYLOAD_SIZE));
  ScratchFolder folder;
  CopyOutcome run = RunCopy({kPlugin}, folder.Path());
  EXPECT_EQ(run.progress, (std::vector<int>{0, 38, 76, 100}));
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(run.status, TOperations::StatusDone);
  EXPECT_TRUE(run.terminationRaised);
  EXPECT_EQ(ReadWholeFile(folder.Path() + kPlugin), OwnPayload());
  EXPECT_EQ(folder.FileNames(), Files{"Kelvmark.plgn"});
}

TEST(PayloadCopy, AStopDuringTheFileKeepsTheEarlierFileAndReportsNoError) {
  ScratchFolder folder;
  WriteWholeFile(folder.Path() + kPlugin, kEarlier);
  CopyOutcome run = RunCopy({kPlugin}, folder.Path(), 38);
  EXPECT_EQ(run.progress, (std::vector<int>{0, 38}));
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(run.status, TOperations::StatusCancelled);
  EXPECT_EQ(ReadWholeFile(folder.Path() + kPlugin), kEarlier);
  EXPECT_EQ(folder.FileNames(), Files{"Kelvmark.plgn"});
}

// A stop that comes with the last chunk's report, once the whole file is
// written: nothing is put in place, with or without an earlier file.
TEST(PayloadCopy, AStopAfterTheLastChunkPutsNothingInPlace) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "with an earlier file" : "without one");
    ScratchFolder folder;
    if (earlier) WriteWholeFile(folder.Path() + kPlugin, kEarlier);
    CopyOutcome run = RunCopy({kPlugin}, folder.Path(), 100);
    EXPECT_EQ(run.progress.back(), 100);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.status, TOperations::StatusCancelled);
    EXPECT_EQ(folder.FileNames(), earlier ? Files{"Kelvmark.plgn"} : Files{});
    if (earlier) {
      EXPECT_EQ(ReadWholeFile(folder.Path() + kPlugin), kEarlier);
    }
  }
}

TEST(PayloadCopy, AMissingSecondResourceFailsAfterTheFirstFileIsWritten) {
  ScratchFolder folder;
  CopyOutcome run = RunCopy({"\\first.plgn", "\\second.plgn"}, folder.Path());
  // The total counts only the first file.
  EXPECT_EQ(run.progress, (std::vector<int>{0, 38, 76, 100, 100}));
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0].stage, "GET RESOURCE: Error ");
  EXPECT_EQ(run.errors[0].code, static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(run.status, TOperations::StatusFailed);
  EXPECT_EQ(ReadWholeFile(folder.Path() + "\\first.plgn"), OwnPayload());
  EXPECT_EQ(folder.FileNames(), Files{"first.plgn"});
}

TEST(PayloadCopy, AMissingTargetFolderIsACreateFileErrorWithCode3) {
  ScratchFolder folder;
  CopyOutcome run = RunCopy({kPlugin}, folder.Path() + "\\missing");
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0].stage, "CREATE FILE: Error ");
  EXPECT_EQ(run.errors[0].code, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(run.status, TOperations::StatusFailed);
  EXPECT_EQ(run.progress, (std::vector<int>{0}));
}

// With no one to ask whether to try again (the wizard asks), a target that
// another program holds fails as any other target that cannot be written.
TEST(PayloadCopy, ATargetHeldOpenWithNoOneToAskIsACreateFileErrorAndStaysAsItWas) {
  ScratchFolder folder;
  const std::string target = folder.Path() + kPlugin;
  WriteWholeFile(target, kEarlier);

  FileHolder holder(target, HoldKind::kOpenWithoutSharing);
  ASSERT_TRUE(holder.Holding());
  CopyOutcome run = RunCopy({kPlugin}, folder.Path());
  holder.Release();

  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0].stage, "CREATE FILE: Error ");
  EXPECT_EQ(run.errors[0].code, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(run.status, TOperations::StatusFailed);
  EXPECT_EQ(ReadWholeFile(target), kEarlier);
  EXPECT_EQ(folder.FileNames(), Files{"Kelvmark.plgn"});
}

TEST(PayloadCopy, AFullDiskIsReportedOnceAsAWriteErrorAndLeavesTheEarlierFile) {
  const char* mounted = std::getenv("KELVARA_SMALL_DISK");
  ASSERT_NE(mounted, nullptr) << "run through ctest, which mounts the small disk";
  const std::string disk = WinePath(mounted);
  ULARGE_INTEGER total{};
  ASSERT_TRUE(::GetDiskFreeSpaceExA(disk.c_str(), nullptr, &total, nullptr));
  ASSERT_LT(total.QuadPart, 400000u) << disk << " is not the small disk (mounting a tmpfs needs root)";
  const std::string target = disk + kPlugin;
  WriteWholeFile(target, kEarlier);

  CopyOutcome run = RunCopy({kPlugin}, disk);
  std::string left = ReadWholeFile(target);
  bool partialLeft = ::GetFileAttributesA(TemporaryPathFor(target).c_str()) != INVALID_FILE_ATTRIBUTES;
  ::DeleteFileA(target.c_str());

  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0].stage, "WRITE TO FILE: Error ");
  EXPECT_EQ(run.errors[0].code, static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(run.status, TOperations::StatusFailed);
  EXPECT_EQ(run.progress, (std::vector<int>{0, 38}));
  EXPECT_EQ(left, kEarlier);
  EXPECT_FALSE(partialLeft);
}

// The copy's failure is reported once the copy has ended: while its box is
// up, the file it was writing has gone already, and the earlier one is whole.
TEST(PayloadCopy, AFullDiskIsReportedOnceItsPartialFileHasGone) {
  const char* mounted = std::getenv("KELVARA_SMALL_DISK");
  ASSERT_NE(mounted, nullptr) << "run through ctest, which mounts the small disk";
  const std::string target = WinePath(mounted) + kPlugin;
  WriteWholeFile(target, kEarlier);

  bool partialDuringReport = true;
  std::string targetDuringReport;
  CopyOutcome run = RunCopy({kPlugin}, WinePath(mounted), -1, nullptr, [&] {
    partialDuringReport = ::GetFileAttributesA(TemporaryPathFor(target).c_str()) != INVALID_FILE_ATTRIBUTES;
    targetDuringReport = ReadWholeFile(target);
  });
  ::DeleteFileA(target.c_str());

  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0].stage, "WRITE TO FILE: Error ");
  EXPECT_FALSE(partialDuringReport);
  EXPECT_EQ(targetDuringReport, kEarlier);
}

// What another program may do while the copy runs (each tried from this
// process, through handles of its own: sharing is checked handle by handle).
// The file being written may be read (under Wine: on Windows its deletion is
// pending until it is put in place, and such a file opens for no one), but
// neither written, renamed away nor deleted, so that what is put in place is
// what the worker wrote; the host
// folder, held, may not be renamed, so that no link can take its place. Once
// the copy has ended, the folder is free again.
TEST(PayloadCopy, OthersMayOnlyReadTheFileBeingWrittenAndNotRenameTheFolder) {
  struct Row {
    const char* name;
    std::function<DWORD(const std::string& folder)> attempt;  // the error, ERROR_SUCCESS when allowed
    DWORD expected;
  };
  auto errorOf = [](bool ok) { return ok ? static_cast<DWORD>(ERROR_SUCCESS) : ::GetLastError(); };
  auto openTemporary = [&](const std::string& folder, DWORD access) {
    fw::UniqueFile file(::CreateFileA((folder + "\\Kelvmark.plg~").c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    return errorOf(file.IsValid());
  };
  const Row rows[] = {
      {"read the file", [&](const std::string& folder) { return openTemporary(folder, GENERIC_READ); }, ERROR_SUCCESS},
      {"write the file", [&](const std::string& folder) { return openTemporary(folder, GENERIC_WRITE); },
       ERROR_SHARING_VIOLATION},
      {"rename the file away",
       [&](const std::string& folder) {
         return errorOf(::MoveFileExA((folder + "\\Kelvmark.plg~").c_str(), (folder + "\\away").c_str(), 0));
       },
       ERROR_SHARING_VIOLATION},
      {"delete the file",
       [&](const std::string& folder) { return errorOf(::DeleteFileA((folder + "\\Kelvmark.plg~").c_str())); },
       ERROR_SHARING_VIOLATION},
      {"rename the folder",
       [&](const std::string& folder) {
         return errorOf(::MoveFileExA(folder.c_str(), (folder + "-moved").c_str(), 0));
       },
       ERROR_SHARING_VIOLATION},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchFolder folder;
    std::vector<DWORD> errors;
    CopyOutcome run = RunCopy({kPlugin}, folder.Path(), -1, [&](int percent) {
      if (percent == 38) errors.push_back(r.attempt(folder.Path()));
    });
    EXPECT_EQ(errors, std::vector<DWORD>{r.expected});
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.status, TOperations::StatusDone);
    EXPECT_TRUE(ReadWholeFile(folder.Path() + kPlugin) == OwnPayload()) << "the plug-in is not the payload";
    EXPECT_EQ(folder.FileNames(), Files{"Kelvmark.plgn"});
  }
  ScratchFolder folder;
  ASSERT_EQ(RunCopy({kPlugin}, folder.Path()).status, TOperations::StatusDone);
  const std::string moved = folder.Path() + "-moved";
  EXPECT_TRUE(::MoveFileExA(folder.Path().c_str(), moved.c_str(), 0)) << "the folder is still held";
  ::MoveFileExA(moved.c_str(), folder.Path().c_str(), 0);
}

// A worker given no held folder holds the host folder itself, the one way
// the access check does: a folder reached through a link others can change
// (under Wine every link reads as the signed-in user's), a file, or a device
// is refused with the copy's stage and the system's reason, before anything
// is written, and the link stays a link.
TEST(PayloadCopy, AFolderTheWorkerMustRefuseGetsNothingWritten) {
  const std::string fixture = FolderFromEnvironment("KELVARA_PLANTED_LINKS");
  ASSERT_FALSE(fixture.empty()) << "run through ctest, which plants the links";
  const std::string link = fixture + "\\host-through-link";
  const std::string target = fixture + "\\through-link-target";
  ScratchFolder folder;
  const std::string file = folder.Path() + "\\a-file";
  WriteWholeFile(file, "not a folder");
  struct Row {
    std::string destDir;
    DWORD code;
  };
  for (const Row& r : {Row{link, ERROR_ACCESS_DENIED}, Row{file, ERROR_DIRECTORY}, Row{"NUL", ERROR_DIRECTORY}}) {
    SCOPED_TRACE(r.destDir);
    CopyOutcome run = RunCopy({kPlugin}, r.destDir);
    EXPECT_EQ(run.status, TOperations::StatusFailed);
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0].stage, "CREATE FILE: Error ");
    EXPECT_EQ(run.errors[0].code, r.code);
  }
  EXPECT_TRUE(EntriesOf(target).empty());
  EXPECT_NE(::GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "the link was replaced";
  EXPECT_EQ(ReadWholeFile(file), "not a folder");
  EXPECT_EQ(folder.FileNames(), Files{"a-file"});
}

// Files are told apart by volume and identifier, handle by handle.
TEST(SameFile, IsTrueForHandlesOfOneFileOnly) {
  ScratchFolder folder;
  const std::string first = folder.Path() + "\\first";
  const std::string second = folder.Path() + "\\second";
  WriteWholeFile(first, "one");
  WriteWholeFile(second, "two");
  auto open = [](const std::string& path) {
    return fw::UniqueFile(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  };
  fw::UniqueFile a = open(first);
  fw::UniqueFile again = open(first);
  fw::UniqueFile b = open(second);
  fw::UniqueFile parent = open(folder.Path());
  ASSERT_TRUE(a && again && b && parent);
  EXPECT_TRUE(SameFile(a.Get(), again.Get()));
  EXPECT_TRUE(SameFile(a.Get(), a.Get()));
  EXPECT_FALSE(SameFile(a.Get(), b.Get()));
  EXPECT_FALSE(SameFile(a.Get(), parent.Get()));
}

TEST(PayloadCopy, AWorkerStoppedBeforeItsBodyRanDoesNotReadAsDone) {
  ScratchFolder folder;
  fw::TStringList list;
  list.Add(kPlugin);
  TOperations worker(true, list);
  bool terminated = false;
  worker.OnTerminate = [&] { terminated = true; };
  worker.DestDir = folder.Path();
  worker.Terminate();
  worker.Resume();
  EXPECT_TRUE(worker.WaitFor());
  EXPECT_TRUE(terminated);
  EXPECT_NE(worker.Status, TOperations::StatusDone);
  EXPECT_TRUE(folder.FileNames().empty());
}

TEST(PayloadCopy, TheWorkerKeepsItsOwnCopyOfTheFileList) {
  ScratchFolder folder;
  fw::TStringList list;
  list.Add(kPlugin);
  TOperations worker(true, list);
  list.Add("\\second.plgn");
  EXPECT_EQ(worker.Files.Count(), 1);
  worker.Terminate();
  worker.Resume();
  EXPECT_TRUE(worker.WaitFor());
}

TEST(PayloadCopy, AnEmptyFileListFailsWithACodeThatIsNoSuccess) {
  ScratchFolder folder;
  CopyOutcome run = RunCopy({}, folder.Path());
  EXPECT_EQ(run.status, TOperations::StatusFailed);
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0].stage, "");
  EXPECT_NE(run.errors[0].code, static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace
