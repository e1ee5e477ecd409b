// Closes the setup at random moments over its whole road (mode "whole"), or
// near the copy's end and the page changes (mode "edge"), many times over, and
// reports every run that hung, crashed or left a wrong end state (in edge
// mode with the road it took): soak_driver <mode> <runs> <seed> <host folder>
// <outside folder> <sample payload> <large payload>.
// The host (at <host folder>) is registered in this prefix by the caller; the
// setups are the twin and the large twin (KELVARA_SETUP_UNDER_TEST and
// KELVARA_LARGE_SETUP_UNDER_TEST name them).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "resources/install_form_ids.h"
#include "tests/support/copy_run.h"
#include "tests/support/installer_process.h"
#include "tests/support/machine_state.h"
#include "tests/support/soak_edge.h"
#include "tests/support/windows_under_test.h"
#include "tests/support/wizard_driver.h"
#include "wizard/page_texts.h"

using namespace testing_support;

namespace {

struct Tally {
  int runs = 0, installed = 0, closed = 0, hangs = 0, crashes = 0, wrongStates = 0;
};

const char kEarlier[] = "an earlier plug-in, to be kept or replaced whole";

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Drives one run: Next after a random pause, then closes the window (system
// close or Cancel) at a random moment and answers the question at random,
// pressing Finish whenever the finish page is up and no close is pending.
// Gives the exit code, or nothing when the setup hung.
std::optional<DWORD> DriveOneRun(std::mt19937& random, const std::string& exe) {
  Wizard wizard("", exe);
  if (!wizard.Shown()) return std::nullopt;
  auto pause = [&](int most) { ::Sleep(std::uniform_int_distribution<int>(0, most)(random)); };
  pause(300);
  if (random() % 4 != 0) wizard.Press(kIdBtnNext);
  pause(900);
  ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 60000) {
    if (HWND box = wizard.Box()) {
      pause(200);
      Answer(box, random() % 2 ? IDYES : (::GetDlgItem(box, IDNO) ? IDNO : IDOK));
    } else if (wizard.PageText() == kFinishText && wizard.IsEnabled(kIdBtnNext) && random() % 3 == 0) {
      wizard.Press(kIdBtnNext);
    } else if (random() % 20 == 0) {
      ::PostMessageA(wizard.Window(), WM_CLOSE, 0, 0);
    }
    if (auto exit = wizard.WaitForExit(20)) return exit;
  }
  return std::nullopt;
}

// What the run left: "" when it is one of the right end states. `earlier` is
// the plug-in file there before the run, empty when there was none.
std::string WrongEndState(const std::string& host, const std::string& outside, const std::string& payload,
                          const std::string& earlier) {
  const std::string target = host + "\\Kelvmark.plgn";
  const bool registered = !PluginKeyValues().empty();
  const bool present = Exists(target);
  for (const std::string& name : EntriesOf(host))
    if (name != "Kelvmark.plgn") return "a file left beside the plug-in: " + name;
  const std::string file = present ? ReadWholeFile(target) : std::string();
  if (!earlier.empty() && !present) return "the earlier plug-in gone";
  if (present && file != payload && file != earlier) return "a partial or wrong plug-in file";
  if (registered && file != payload) return "a key with the earlier file";
  if (registered && !present) return "a key without its file";
  if (registered && PluginKeyValues() != CompletePluginKey(target)) return "an incomplete key";
  if (!ReadMachineState(outside).files.empty()) return "a file outside the host folder";
  return "";
}

// What the run left, as a bad run's road ends: "file payload, registry
// unchanged, nothing left behind".
std::string EndState(const std::string& host, const std::string& payload, const std::string& earlier) {
  const std::string target = host + "\\Kelvmark.plgn";
  std::string file = "none";
  if (Exists(target)) {
    const std::string content = ReadWholeFile(target);
    file = content == payload ? "payload" : !earlier.empty() && content == earlier ? "earlier" : "other";
  }
  std::string left;
  for (const std::string& name : EntriesOf(host))
    if (name != "Kelvmark.plgn") left += (left.empty() ? "" : ", ") + name;
  return "file " + file + ", registry " + (PluginKeyValues().empty() ? "unchanged" : "written") + ", " +
         (left.empty() ? "nothing left behind" : "left " + left);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 || (std::string(argv[1]) != "whole" && std::string(argv[1]) != "edge")) {
    std::fprintf(stderr,
                 "usage: soak_driver whole|edge <runs> <seed> <host> <outside> <sample payload> <large payload>\n");
    return 2;
  }
  const bool edge = std::string(argv[1]) == "edge";
  const int runs = std::atoi(argv[2]);
  std::mt19937 random(static_cast<unsigned>(std::atoi(argv[3])));
  const std::string host = argv[4], outside = argv[5];
  const std::string payloads[2] = {ReadWholeFile(argv[6]), ReadWholeFile(argv[7])};
  const std::string exes[2] = {SetupExePath(), LargeSetupExePath()};
  DWORD plainEndMs = 0;
  if (edge) {
    EndStraySetups();
    plainEndMs = PlainEndAfterWindowMs(exes[0]);
    std::printf("a close on the welcome page ends the setup %lu ms after its window\n", plainEndMs);
  }
  Tally tally;
  std::map<std::string, int> moments;
  for (int run = 1; run <= runs; ++run) {
    EndStraySetups();
    RemoveFolder(host);
    ::CreateDirectoryA(host.c_str(), nullptr);
    WriteHostInstallation({host, REG_SZ, 1, 60});
    const int which = static_cast<int>(random() % 2);
    // The edge runs have an earlier plug-in in place half the time.
    const std::string earlier = edge && random() % 2 ? kEarlier : "";
    if (!earlier.empty()) WriteWholeFile(host + "\\Kelvmark.plgn", earlier);
    EdgeRun edgeRun;
    std::optional<DWORD> exit;
    if (edge) {
      edgeRun = DriveEdgeRun(random, exes[which], plainEndMs);
      exit = edgeRun.hang.empty() ? edgeRun.exit : std::nullopt;
    } else {
      exit = DriveOneRun(random, exes[which]);
    }
    ++tally.runs;
    if (edge) ++moments[edgeRun.at + " " + edgeRun.how];
    const std::string wrong = WrongEndState(host, outside, payloads[which], earlier);
    const bool bad = !exit || *exit != 0 || !wrong.empty();
    if (!exit) {
      ++tally.hangs;
      std::printf("run %d: hung%s\n", run, edgeRun.hang.empty() ? "" : (": " + edgeRun.hang).c_str());
    } else if (*exit != 0) {
      ++tally.crashes;
      std::printf("run %d: ended with exit code %lu\n", run, *exit);
    }
    if (!wrong.empty()) {
      ++tally.wrongStates;
      std::printf("run %d: %s\n", run, wrong.c_str());
    }
    if (edge && bad)
      std::printf("run %d: %s%s %s; %s\n", run, which ? "large" : "sample", earlier.empty() ? "" : " earlier",
                  edgeRun.road.c_str(), EndState(host, payloads[which], earlier).c_str());
    if (PluginKeyValues().empty()) {
      ++tally.closed;
    } else {
      ++tally.installed;
    }
    std::fflush(stdout);
  }
  for (const auto& [moment, count] : moments) std::printf("closes at %s: %d\n", moment.c_str(), count);
  EndStraySetups();
  RemoveHostInstallation();
  RemoveFolder(host);
  std::printf("%d runs: %d installed, %d closed before registering; %d hangs, %d crashes, %d wrong end states\n",
              tally.runs, tally.installed, tally.closed, tally.hangs, tally.crashes, tally.wrongStates);
  return tally.hangs + tally.crashes + tally.wrongStates == 0 ? 0 : 1;
}
