// Measures the setup against yardsticks, side by side in one run, and prints
// medians and ratios: bench_driver <rounds> <bare_window.exe>
// <bare_window_manifest.exe> <bare_window_controls.exe> <payload file> <host
// folder> <installer with the sample payload>. The setup timed through an
// installation is the one KELVARA_SETUP_UNDER_TEST names, built with the
// payload file as FILE1; the host is registered in this prefix.
// bench_driver starts <rounds> <bare_window.exe> <bare_window_manifest.exe>
// <bare_window_controls.exe> <installer> times the starts alone.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/handles.h"
#include "resources/install_form_ids.h"
#include "tests/support/installer_process.h"
#include "tests/support/windows_under_test.h"

using namespace testing_support;

namespace {

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

// Polls `done` as fast as sensible; the seconds it took, or a negative number
// when it did not happen within a minute.
double SecondsUntil(double start, const std::function<bool()>& done) {
  while (!done()) {
    if (Now() - start > 60) return -1;
    ::Sleep(1);
  }
  return Now() - start;
}

struct Started {
  fw::UniqueHandle process;
  DWORD id = 0;
};

Started StartProgram(const std::string& exe) {
  std::string commandLine = "\"" + exe + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    std::fprintf(stderr, "could not start %s: error %lu\n", exe.c_str(), ::GetLastError());
    std::exit(1);
  }
  ::CloseHandle(info.hThread);
  return Started{fw::UniqueHandle(info.hProcess), info.dwProcessId};
}

HWND VisibleWindow(const char* className, DWORD processId) {
  HWND window = FindTopLevel(className, processId);
  return window && ::IsWindowVisible(window) ? window : nullptr;
}

bool Ended(const Started& program) { return ::WaitForSingleObject(program.process.Get(), 0) == WAIT_OBJECT_0; }

SIZE_T PrivateBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  ::GetProcessMemoryInfo(process, &counters, sizeof(counters));
  // The commit charge: the process's private bytes (Wine leaves PrivateUsage 0).
  return counters.PagefileUsage;
}

struct Samples {
  std::vector<double> sampleSetupStart, sampleSetupAgain, setupStart, bareStart, bareManifestStart, sameControlsStart,
      setupCopy, writeLoop, flushedLoop, copyFile, memoryGrowth, setupEnd, bareEnd, sampleWelcomeMemory, welcomeMemory;
};

// One installation, timed: Next to the finish page (the copy), the private
// memory growth meanwhile, Finish to the end.
void TimeSetup(const std::string& target, Samples& s) {
  ::DeleteFileA(target.c_str());
  double start = Now();
  Started setup = StartProgram(SetupExePath());
  HWND wizard = nullptr;
  SecondsUntil(start, [&] { return (wizard = VisibleWindow("TfrmInstall", setup.id)) != nullptr; });
  HWND next = FindControl(wizard, kIdBtnNext);
  SIZE_T before = PrivateBytes(setup.process.Get());
  SIZE_T peak = before;
  start = Now();
  ClickButton(next);
  // Next is disabled during the copy and enabled again by the finish page;
  // reading that sends the busy window no message.
  bool disabled = false;
  s.setupCopy.push_back(SecondsUntil(start, [&] {
    peak = std::max(peak, PrivateBytes(setup.process.Get()));
    bool enabled = ::IsWindowEnabled(next) != FALSE;
    disabled = disabled || !enabled;
    return disabled && enabled;
  }));
  s.memoryGrowth.push_back(static_cast<double>(peak - before) / 1024);
  ::Sleep(200);
  start = Now();
  ClickButton(next);
  s.setupEnd.push_back(SecondsUntil(start, [&] { return Ended(setup); }));
}

// Start to the visible wizard of an installer into `starts`, its private bytes
// then into `memory`; the installer is ended again.
void TimeSetupStart(const std::string& exe, std::vector<double>& starts, std::vector<double>& memory) {
  double start = Now();
  Started setup = StartProgram(exe);
  starts.push_back(SecondsUntil(start, [&] { return VisibleWindow("TfrmInstall", setup.id) != nullptr; }));
  memory.push_back(static_cast<double>(PrivateBytes(setup.process.Get())) / 1024);
  ::TerminateProcess(setup.process.Get(), 0);
  ::WaitForSingleObject(setup.process.Get(), 5000);
}

// Start to the visible window of a bare program into `starts`, and its close to
// its end into `ends` when given.
void TimeBareProgram(const std::string& exe, std::vector<double>& starts, std::vector<double>* ends) {
  double start = Now();
  Started bare = StartProgram(exe);
  HWND window = nullptr;
  starts.push_back(SecondsUntil(start, [&] { return (window = VisibleWindow("BareWindow", bare.id)) != nullptr; }));
  ::Sleep(200);
  start = Now();
  ::PostMessageA(window, WM_CLOSE, 0, 0);
  double ended = SecondsUntil(start, [&] { return Ended(bare); });
  if (ends) ends->push_back(ended);
}

// The same bytes written from memory in the setup's chunks, as fast as
// WriteFile goes, into `times`; with `flush`, then flushed to the disk as the
// setup flushes its file before putting it in place.
void TimeWriteLoop(const std::string& payload, const std::string& target, bool flush, std::vector<double>& times) {
  fw::UniqueFile in(::CreateFileA(payload.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  DWORD size = ::GetFileSize(in.Get(), nullptr);
  std::vector<char> bytes(size);
  DWORD read = 0;
  ::ReadFile(in.Get(), bytes.data(), size, &read, nullptr);
  ::DeleteFileA(target.c_str());
  double start = Now();
  fw::UniqueFile out(
      ::CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  for (DWORD at = 0; at < size;) {
    DWORD chunk = std::min<DWORD>(200000, size - at), written = 0;
    ::WriteFile(out.Get(), bytes.data() + at, chunk, &written, nullptr);
    at += written;
  }
  if (flush) ::FlushFileBuffers(out.Get());
  out.Reset();
  times.push_back(Now() - start);
}

void TimeCopyFile(const std::string& payload, const std::string& target, Samples& s) {
  ::DeleteFileA(target.c_str());
  double start = Now();
  ::CopyFileA(payload.c_str(), target.c_str(), FALSE);
  s.copyFile.push_back(Now() - start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Our median beside theirs, their ratio, and the median of the rounds' own
// ratios (each round's pair taken one after the other, so that a change of
// the machine's load falls on both).
void Row(const char* what, const std::vector<double>& ours, const char* unit, double scale, const char* against,
         const std::vector<double>& theirs) {
  double a = Median(ours), b = Median(theirs);
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    if (theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
  std::printf("%-34s %10.1f %-3s   %-30s %10.1f %-3s   ratio %6.2f   rounds' median %6.2f\n", what, a * scale, unit,
              against, b * scale, unit, b > 0 ? a / b : 0.0, ratios.empty() ? 0.0 : Median(ratios));
}

void PrintStartRows(const Samples& s) {
  Row("start to visible wizard", s.sampleSetupStart, "ms", 1000, "bare window, same controls", s.sameControlsStart);
  Row("start to visible wizard", s.sampleSetupStart, "ms", 1000, "bare window, same manifest", s.bareManifestStart);
  Row("start to visible wizard", s.sampleSetupStart, "ms", 1000, "bare window program", s.bareStart);
  Row("  (noise: the same setup again)", s.sampleSetupStart, "ms", 1000, "its second start", s.sampleSetupAgain);
  Row("the controls' own cost", s.sameControlsStart, "ms", 1000, "same manifest, no controls", s.bareManifestStart);
}

int TimeStartsOnly(int rounds, const std::string& bare, const std::string& bareManifest,
                   const std::string& sameControls, const std::string& setup) {
  Samples s;
  std::vector<double> memory;
  for (int round = 0; round < rounds; ++round) {
    TimeSetupStart(setup, s.sampleSetupStart, s.sampleWelcomeMemory);
    TimeBareProgram(sameControls, s.sameControlsStart, nullptr);
    TimeBareProgram(bareManifest, s.bareManifestStart, nullptr);
    TimeBareProgram(bare, s.bareStart, nullptr);
    TimeSetupStart(setup, s.sampleSetupAgain, memory);
  }
  std::printf("Medians of %d interleaved rounds:\n", rounds);
  PrintStartRows(s);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "starts")
    return TimeStartsOnly(std::atoi(argv[2]), argv[3], argv[4], argv[5], argv[6]);
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: bench_driver <rounds> <bare_window.exe> <bare_window_manifest.exe> "
                 "<bare_window_controls.exe> <payload file> <host folder> <sample installer>\n"
                 "       bench_driver starts <rounds> <bare_window.exe> <bare_window_manifest.exe> "
                 "<bare_window_controls.exe> <installer>\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const std::string bare = argv[2], bareManifest = argv[3], sameControls = argv[4], payload = argv[5], host = argv[6],
                    sample = argv[7];
  const std::string target = host + "\\Kelvmark.plgn";
  Samples s;
  std::vector<double> secondStartMemory;
  // Interleaved, so that the machine's changing load falls on each side alike.
  for (int round = 0; round < rounds; ++round) {
    // Both starts alike, one after the other, before this round's writes.
    TimeSetupStart(sample, s.sampleSetupStart, s.sampleWelcomeMemory);
    TimeSetupStart(SetupExePath(), s.setupStart, s.welcomeMemory);
    TimeSetup(target, s);
    TimeBareProgram(bare, s.bareStart, &s.bareEnd);
    TimeBareProgram(bareManifest, s.bareManifestStart, nullptr);
    TimeBareProgram(sameControls, s.sameControlsStart, nullptr);
    TimeSetupStart(sample, s.sampleSetupAgain, secondStartMemory);
    TimeWriteLoop(payload, target, false, s.writeLoop);
    TimeWriteLoop(payload, target, true, s.flushedLoop);
    TimeCopyFile(payload, target, s);
    std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
  }
  std::printf("Medians of %d interleaved rounds:\n", rounds);
  PrintStartRows(s);
  Row("the same, carrying 128 MiB", s.setupStart, "ms", 1000, "carrying the sample", s.sampleSetupStart);
  Row("private bytes at the welcome page", s.welcomeMemory, "KiB", 1, "carrying the sample", s.sampleWelcomeMemory);
  std::printf("%-34s %10.0f KiB above the sample's\n", "  (128 MiB payload)",
              Median(s.welcomeMemory) - Median(s.sampleWelcomeMemory));
  Row("copy of the payload (Next->Finish)", s.setupCopy, "ms", 1000, "WriteFile loop from memory", s.writeLoop);
  Row("copy of the payload (Next->Finish)", s.setupCopy, "ms", 1000, "the same loop, then a flush", s.flushedLoop);
  Row("copy of the payload (Next->Finish)", s.setupCopy, "ms", 1000, "CopyFileA", s.copyFile);
  Row("last click to process end", s.setupEnd, "ms", 1000, "bare window program", s.bareEnd);
  std::printf("%-34s %10.0f KiB (private bytes, peak during the copy less before it)\n",
              "memory growth during the copy", Median(s.memoryGrowth));
  return 0;
}
