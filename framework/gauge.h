// A horizontal progress bar, black on white in a single border, with the
// percentage centred and drawn inverted over the bar.
#pragma once

#include <string>

#include "framework/control.h"

namespace fw {

// The text in the middle of a gauge at `percent`.
std::string GaugeText(int percent);

class TGauge : public TControl {
 public:
  TGauge(TControl* parent, const TControlArgs& args);

  int Progress() const { return progress_; }
  // Takes `value`, kept within 0 to 100; redraws when the shown percentage changes.
  void SetProgress(int value);

 protected:
  void Paint(HDC dc) override;

 private:
  int progress_ = 0;
};

}  // namespace fw
