// Runs the whole installation as a user would, for the demo: Next on the
// welcome page, Finish on the finish page, with screenshots of both.
// demo_driver <screenshot folder>. Exits 0 when the setup reached its finish
// page and ended.
#include <cstdio>

#include "resources/install_form_ids.h"
#include "tests/support/wizard_driver.h"
#include "wizard/page_texts.h"

using testing_support::Wizard;

int main(int argc, char** argv) {
  Wizard wizard(argc > 1 ? argv[1] : "");
  if (!wizard.Shown()) {
    std::printf("the wizard did not show itself\n");
    return 1;
  }
  wizard.Screenshot("welcome");
  wizard.Press(kIdBtnNext);
  if (!wizard.WaitForPage(kFinishText)) {
    std::printf("the finish page did not come; the page shows: %s\n", wizard.PageText().c_str());
    return 1;
  }
  wizard.Screenshot("finish");
  wizard.Press(kIdBtnNext);
  auto exit = wizard.WaitForExit();
  std::printf("the setup ended with exit code %lu\n", exit ? *exit : 999ul);
  return exit == 0u ? 0 : 1;
}
