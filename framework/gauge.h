// A horizontal progress bar, black on white in a single border, with the
// percentage centred and drawn inverted over the bar; in the system's
// highlight colours when high contrast is on.
#pragma once

#include "framework/control.h"
#include "framework/text.h"

namespace fw {

// The text in the middle of a gauge at `percent`.
String GaugeText(int percent);

// The colours a gauge is drawn in.
struct GaugeColors {
  COLORREF Frame;
  COLORREF Bar;
  COLORREF Rest;
  COLORREF TextOverBar;
  COLORREF TextOverRest;
};
// Black on white, the text inverted; with high contrast on, the system's
// highlight and window colours, which the user chose to be read.
GaugeColors GaugeColorsFor(bool highContrast);

class TGauge : public TControl {
 public:
  TGauge(TControl* parent, const TControlArgs& args);

  int Progress() const { return progress_; }
  // Takes `value`, kept within 0 to 100; redraws when the shown percentage changes.
  void SetProgress(int value);
  // A progress bar whose value is the percentage shown, named by the caption
  // of the group it sits in ("Copy files progress").
  AccessibleFacts Accessible() const override;

 protected:
  void Paint(HDC dc) override;

 private:
  int progress_ = 0;
};

}  // namespace fw
