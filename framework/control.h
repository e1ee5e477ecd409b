// The base of every control: one window of our own class, positioned in pixels.
#pragma once

#include <windows.h>

#include "framework/accessible.h"
#include "framework/event.h"
#include "framework/failure.h"
#include "framework/font.h"
#include "framework/handles.h"
#include "framework/list.h"
#include "framework/text.h"

namespace fw {

class TButton;
class TForm;

// Position and size, in pixels at 96 pixels per inch when given by a layout.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// What a control is made of: its window class, styles and layout.
struct TControlArgs {
  TBounds Bounds;            // at 96 pixels per inch; scaled on creation
  const char* Caption = "";  // the layout's; a caption given later goes through SetCaption
  TFont Font;
  bool Visible = true;
  int TabOrder = -1;  // position among the parent's tab stops; -1 when it takes none
  int Id = 0;         // control ID, so that tools can find the window
};

class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_.Get(); }
  // Why the control's window could not be made ("Error creating window class
  // <class>"), or none. A constructor cannot give it back: whoever makes a
  // control asks here before using it.
  const Failure& CreationFailure() const { return creationFailure_; }
  TControl* Parent() const { return parent_; }
  const List<TControl*>& Children() const { return children_; }

  // Position in the parent's client area and size, in pixels.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left);
  // Puts the control where the layout places it at the control's resolution,
  // `down` pixels lower and `taller` pixels taller. A form keeps its place.
  void PlaceAsDesigned(int down = 0, int taller = 0);
  // The place and size the layout gives the control, at its resolution.
  TBounds DesignedBounds() const;

  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  String Caption() const;
  virtual void SetCaption(const char* caption);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  int TabOrder() const { return tabOrder_; }
  // Pixels per inch that the control is laid out for, and a length given for
  // 96 pixels per inch scaled to it.
  int PixelsPerInch() const { return pixelsPerInch_; }
  int Scale(int designPixels) const { return ScaleForDpi(designPixels, pixelsPerInch_); }
  // Lays the control and its children out again for `pixelsPerInch`: fonts,
  // and the places and sizes the layout gives.
  void ApplyPixelsPerInch(int pixelsPerInch);
  // True for a control that Tab can move the focus to.
  virtual bool IsTabStop() const { return false; }
  // This control as a button or a form, or null: the setup is built without
  // run-time type information, which these stand in for.
  virtual TButton* AsButton() { return nullptr; }
  virtual TForm* AsForm() { return nullptr; }
  // What the control is to a screen reader; the system's answers when it
  // gives no role (a panel is a pane, a button of the system's class a button).
  virtual AccessibleFacts Accessible() const { return {}; }

  void SetFocus();
  // The control that owns `window`, or null for a window of no control.
  static TControl* FromHandle(HWND window);
  // Invalidates the whole control and paints it at once.
  void Repaint();
  // Tells the control and its children that the colours or high contrast
  // changed, and repaints them all.
  void ApplyColorScheme();

  int Tag = 0;

 protected:
  TControl(TControl* parent, const TControlArgs& args);
  // Records why a control made of this one's parts could not be made whole.
  void SetCreationFailure(Failure failure) { creationFailure_ = std::move(failure); }
  // Makes the window; `className` must have been registered by RegisterClassOnce.
  // It takes the designed bounds, scaled, or the rectangle `placement` when
  // given. False, with CreationFailure() set, when it could not be made.
  bool CreateHandle(const char* className, DWORD style, DWORD exStyle, HWND owner = nullptr,
                    const RECT* placement = nullptr);

  // Registers a class drawn by this library, or, with `baseClass`, one that
  // inherits a system class's behaviour (a superclass).
  static void RegisterClassOnce(const char* className, const char* baseClass = nullptr);

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Called by ApplyPixelsPerInch once the control has its new font and place.
  virtual void PixelsPerInchApplied() {}
  // Called by ApplyColorScheme before the repaint.
  virtual void ColorSchemeChanged() {}
  // Paints the control; called for WM_PAINT of self-drawn classes.
  virtual void Paint(HDC /*dc*/) {}
  // Called for a WM_COMMAND notification that this control sent its parent;
  // what a handler it runs gives back goes to the default handler.
  virtual Failure Notify(WORD /*code*/) { return Failure(); }
  LRESULT CallBaseProc(UINT message, WPARAM wParam, LPARAM lParam);
  HFONT GdiFont() const { return static_cast<HFONT>(gdiFont_.Get()); }
  const TControlArgs& Args() const { return args_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Handles `message` into `result`; gives back what a handler it ran failed with.
  Failure Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Makes the GDI font for font_ at the control's resolution and hands it to the window.
  void UpdateGdiFont();

  TControl* parent_;
  List<TControl*> children_;
  TControlArgs args_;
  TFont font_;
  int tabOrder_;
  int pixelsPerInch_;
  UniqueGdiObject gdiFont_;
  UniqueWindow handle_;
  WNDPROC baseProc_ = nullptr;
  Failure creationFailure_;
};

// The window background colour of every control.
HBRUSH ButtonFaceBrush();

// Answers a child's WM_CTLCOLORSTATIC or WM_CTLCOLORBTN as a dialog does,
// with the button face, and the text colour for the child's font on it: the
// system's button class draws a group box's caption in it.
LRESULT AnswerColorRequest(HDC dc, HWND child);

}  // namespace fw
