#include "framework/controls.h"

#include <oleacc.h>

#include "framework/theme.h"

namespace fw {

namespace {

// The answers as named constants, here and in the other controls: an
// aggregate written out in a return or an initialization is copied from
// writable data by this compiler for Windows, which would take a block of the
// file of its own.
constexpr AccessibleFacts kStaticTextFacts{ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY};

}  // namespace

TPanel::TPanel(TControl* parent, const TControlArgs& args) : TControl(parent, args) {
  RegisterClassOnce("TPanel");
  CreateHandle("TPanel", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
}

LRESULT TPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Children's colour requests go to the panel; it answers as a dialog would.
  if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN)
    return AnswerColorRequest(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
  return TControl::HandleMessage(message, wParam, lParam);
}

void TPanel::Paint(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  ::FillRect(dc, &r, ButtonFaceBrush());
  ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

TLabel::TLabel(TControl* parent, const TControlArgs& args, bool autoSize)
    : TControl(parent, args), autoSize_(autoSize) {
  RegisterClassOnce("TLabel");
  if (CreateHandle("TLabel", 0, 0)) AdjustSize();
}

void TLabel::SetCaption(const char* caption) {
  TControl::SetCaption(caption);
  AdjustSize();
  Repaint();
}

AccessibleFacts TLabel::Accessible() const { return kStaticTextFacts; }

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  WindowDc screen(Handle());
  ScopedSelect font(screen.Dc(), GdiFont());
  String text = Caption();
  RECT r{0, 0, 0, 0};
  ::DrawTextA(screen.Dc(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  SetBounds(Left(), Top(), r.right, r.bottom);
}

void TLabel::Paint(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  ::FillRect(dc, &r, ButtonFaceBrush());
  ScopedSelect font(dc, GdiFont());
  ::SetTextColor(dc, TextColorOnButtonFace(Font()));
  ::SetBkMode(dc, TRANSPARENT);
  String text = Caption();
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE);
}

namespace {
constexpr int kPictureSize = 32;
}  // namespace

TImage::TImage(TControl* parent, const TControlArgs& args, const char* iconResource)
    : TControl(parent, args), iconResource_(iconResource) {
  RegisterClassOnce("TImage");
  if (CreateHandle("TImage", 0, 0)) LoadPicture();
}

AccessibleFacts TImage::Accessible() const {
  static constexpr AccessibleFacts kGraphicFacts{ROLE_SYSTEM_GRAPHIC, STATE_SYSTEM_READONLY};
  return kGraphicFacts;
}

void TImage::LoadPicture() {
  const int size = Scale(kPictureSize);
  icon_.Reset(static_cast<HICON>(
      ::LoadImageA(::GetModuleHandleW(nullptr), iconResource_, IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  // The image takes the size of its picture.
  SetBounds(Left(), Top(), size, size);
}

void TImage::Paint(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  ::FillRect(dc, &r, ButtonFaceBrush());
  if (icon_) ::DrawIconEx(dc, 0, 0, icon_.Get(), r.right, r.bottom, 0, nullptr, DI_NORMAL);
}

TPaintBox::TPaintBox(TControl* parent, const TControlArgs& args) : TControl(parent, args) {
  RegisterClassOnce("TPaintBox");
  CreateHandle("TPaintBox", 0, 0);
}

AccessibleFacts TPaintBox::Accessible() const { return kStaticTextFacts; }

void TPaintBox::Paint(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  ::FillRect(dc, &r, ButtonFaceBrush());
  if (!OnPaint) return;
  TCanvas canvas(dc, Font(), PixelsPerInch());
  OnPaint(canvas);
}

TGroupBox::TGroupBox(TControl* parent, const TControlArgs& args) : TControl(parent, args) {
  RegisterClassOnce("TGroupBox", "BUTTON");
  CreateHandle("TGroupBox", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  ColorSchemeChanged();
}

void TGroupBox::ColorSchemeChanged() {
  const std::optional<COLORREF> themed = ThemedGroupBoxCaptionColor();
  const bool classic = themed && TextColorOnButtonFace(Font(), *themed) != *themed;
  if (classic == classic_) return;
  classic_ = classic;
  SetWindowThemed(Handle(), !classic);
}

TButton::TButton(TControl* parent, const TControlArgs& args) : TControl(parent, args) {
  RegisterClassOnce("TButton", "BUTTON");
  CreateHandle("TButton", BS_PUSHBUTTON | WS_TABSTOP, 0);
}

Failure TButton::Click() {
  // A click that was queued before the button was disabled or hidden, or one
  // sent to it by another program, is not the user's: only what the user can
  // press runs its handler.
  if (!Enabled() || !Visible()) return Failure();
  return OnClick();
}

Failure TButton::Notify(WORD code) {
  if (code == BN_CLICKED) return Click();
  return Failure();
}

}  // namespace fw
