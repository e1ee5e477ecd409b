// The controls the wizard is made of. Each is its own window of a class named
// after the control kind, so that accessibility tools and tests can find it.
#pragma once

#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/event.h"
#include "framework/text.h"

namespace fw {

// A handler that may fail gives its failure back; one that cannot returns nothing.
using TNotifyEvent = Event<Failure()>;

// A container with a raised one-pixel bevel and no caption.
class TPanel : public TControl {
 public:
  TPanel(TControl* parent, const TControlArgs& args);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;
};

// A line of text on the button face; with AutoSize it takes the size of its caption.
class TLabel : public TControl {
 public:
  TLabel(TControl* parent, const TControlArgs& args, bool autoSize);
  void SetCaption(const char* caption) override;
  AccessibleFacts Accessible() const override;

 protected:
  void Paint(HDC dc) override;
  void PixelsPerInchApplied() override { AdjustSize(); }

 private:
  void AdjustSize();
  bool autoSize_;
};

// Shows one icon from the executable's resources, sized to the picture: 32
// pixels square at 96 pixels per inch, the icon's larger image at higher settings.
class TImage : public TControl {
 public:
  TImage(TControl* parent, const TControlArgs& args, const char* iconResource);
  AccessibleFacts Accessible() const override;

 protected:
  void Paint(HDC dc) override;
  void PixelsPerInchApplied() override { LoadPicture(); }

 private:
  void LoadPicture();
  const char* iconResource_;
  UniqueIcon icon_;
};

// A surface that its owner draws on through a canvas in OnPaint. Its window
// text carries what it shows, for screen readers.
class TPaintBox : public TControl {
 public:
  TPaintBox(TControl* parent, const TControlArgs& args);
  Event<void(TCanvas&)> OnPaint;
  // Static text, named by what it shows.
  AccessibleFacts Accessible() const override;

 protected:
  void Paint(HDC dc) override;
};

// A framed group with a caption, drawn by the system's button class: in the
// theme's look and its caption colour, or, where that colour cannot be read on
// the button face (a high-contrast scheme under a theme that stays on), in the
// classic look, whose caption takes the colour the parent answers with.
class TGroupBox : public TControl {
 public:
  TGroupBox(TControl* parent, const TControlArgs& args);

 protected:
  void ColorSchemeChanged() override;

 private:
  bool classic_ = false;
};

// A push button, drawn by the system's button class.
class TButton : public TControl {
 public:
  TButton(TControl* parent, const TControlArgs& args);
  bool IsTabStop() const override { return true; }
  TButton* AsButton() override { return this; }
  // Runs OnClick as a user's click would: only while the button is enabled and
  // shown. Gives back what the handler failed with.
  Failure Click();
  TNotifyEvent OnClick;

 protected:
  Failure Notify(WORD code) override;
};

}  // namespace fw
