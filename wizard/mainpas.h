// The wizard window: every page's controls at once, shown, hidden and relabelled
// by the page flow.
#pragma once

#include <memory>
#include <string>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/gauge.h"

class TfrmInstall : public fw::TForm {
 public:
  TfrmInstall();

  // The controls, in the order the form declares them.
  std::unique_ptr<fw::TPanel> pnlMain;
  std::unique_ptr<fw::TButton> btnNext;
  std::unique_ptr<fw::TButton> btnCancel;
  std::unique_ptr<fw::TLabel> lblCaption;
  std::unique_ptr<fw::TImage> imgLabel;
  std::unique_ptr<fw::TPanel> pnlProgress;
  std::unique_ptr<fw::TGroupBox> gbxProgress;
  std::unique_ptr<fw::TGauge> gProgress;
  std::unique_ptr<fw::TPaintBox> pb;
  std::unique_ptr<fw::TButton> btnDownLoad;
  std::unique_ptr<fw::TButton> btnHomePage;
  std::unique_ptr<fw::TLabel> Label2;
  std::unique_ptr<fw::TLabel> Label3;

  void btnCancelClick();
  void FormCreate();
  void FormCloseQuery(bool& CanClose);
  void btnNextClick();
  void btnDownLoadClick();
  void btnHomePageClick();
  void pbPaint(fw::TCanvas& canvas);
  void FormShow();

 private:
  void CreateControls();
  void ConnectEvents();
  // Shows `text` in the panel; the paint box's window text carries it for screen readers.
  void SetPageText(const char* text);
  // One step of the page flow: run by Next (later Finish) and when the copy ends.
  void NextStep();

  int Page = 0;
  bool CopyDone = false;
  const char* PageText = nullptr;
};

// The one wizard window, while it exists.
extern TfrmInstall* frmInstall;

// The host's install folder as stored in the registry; empty until read.
extern std::string HostDir;
