#include "wizard/mainpas.h"

#include <shellapi.h>

#include <algorithm>

#include "framework/application.h"
#include "framework/canvas.h"
#include "resources/install_form.h"
#include "resources/install_form_ids.h"
#include "resources/resource_names.h"
#include "wizard/maker_links.h"
#include "wizard/page_texts.h"
#include "wizard/plugin_info.h"
#include "wizard/text_panel.h"

// This module's lifetime objects: created empty at start, freed at the end.
fw::TStringList PluginFiles;
fw::String HostDir;
TfrmInstall* frmInstall = nullptr;

namespace {

constexpr int kCaptionGap = 8;
// Between "Warning!" and "Installation aborted!!!", at 96 pixels per inch.
constexpr int kWarningLabelsGap = 13;

fw::TControlArgs FormArgs() { return LoadInstallForm().Form; }

void OpenAddress(const fw::String& address) {
  ::ShellExecuteA(fw::Application.Handle(), "open", address.c_str(), "", "", SW_SHOWNORMAL);
}

}  // namespace

TfrmInstall::TfrmInstall() : fw::TForm(SETUP_WIZARD_CLASS, FormArgs(), IDI_SETUP_WINDOW) {
  // The first failure ends the making; the entry shows it.
  if (CreationFailure()) return;
  if (fw::Failure failure = CreateControls()) {
    SetCreationFailure(std::move(failure));
    return;
  }
  ConnectEvents();
  if (fw::Failure failure = FormCreate()) SetCreationFailure(std::move(failure));
}

namespace {
// Makes the control `made` of `args`; what its window's making failed with.
template <class Control, class... Args>
fw::Failure Make(std::unique_ptr<Control>& made, Args&&... args) {
  made = std::make_unique<Control>(std::forward<Args>(args)...);
  return made->CreationFailure();
}
}  // namespace

fw::Failure TfrmInstall::CreateControls() {
  const InstallFormDescription& d = LoadInstallForm();
  // Within each parent, created (and so stacked) in the order of the description.
  fw::Failure failure = Make(pnlMain, this, d.PnlMain);
  if (!failure) failure = Make(lblCaption, pnlMain.get(), d.LblCaption, true);
  if (!failure) failure = Make(imgLabel, pnlMain.get(), d.ImgLabel, IDI_SETUP_PICTURE);
  if (!failure) failure = Make(pnlProgress, pnlMain.get(), d.PnlProgress);
  if (!failure) failure = Make(pb, pnlProgress.get(), d.Pb);
  if (failure) return failure;
  pb->Tag = d.PbTag;
  // The warning labels size themselves to their captions too, so that a
  // wider substitute font does not cut them off.
  failure = Make(Label2, pnlProgress.get(), d.Label2, true);
  if (!failure) failure = Make(Label3, pnlProgress.get(), d.Label3, true);
  if (!failure) failure = Make(gbxProgress, pnlProgress.get(), d.GbxProgress);
  if (!failure) failure = Make(gProgress, gbxProgress.get(), d.GProgress);
  if (!failure) failure = Make(btnDownLoad, pnlProgress.get(), d.BtnDownLoad);
  if (!failure) failure = Make(btnHomePage, pnlProgress.get(), d.BtnHomePage);
  if (!failure) failure = Make(btnNext, this, d.BtnNext);
  if (!failure) failure = Make(btnCancel, this, d.BtnCancel);
  return failure;
}

void TfrmInstall::ConnectEvents() {
  btnCancel->OnClick = [this] { btnCancelClick(); };
  btnNext->OnClick = [this] { return btnNextClick(); };
  btnDownLoad->OnClick = [this] { btnDownLoadClick(); };
  btnHomePage->OnClick = [this] { btnHomePageClick(); };
  pb->OnPaint = [this](fw::TCanvas& canvas) { pbPaint(canvas); };
  OnShow = [this] { FormShow(); };
  OnPixelsPerInchChanged = [this] {
    CenterCaption();
    KeepWarningLabelsApart();
    FitToPageText();
  };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnQueryEndSession = [this] { return FormQueryEndSession(); };
  OnEndSession = [this](bool ending) { FormEndSession(ending); };
}

void TfrmInstall::SetPageText(const char* text) {
  PageText = text;
  pb->SetCaption(text ? text : "");
  FitToPageText();
}

void TfrmInstall::FitToPageText() {
  // A font's width does not grow exactly with the resolution (it comes in
  // whole pixels, a bitmap face in a few sizes only), so a text that fits the
  // layout at 96 pixels per inch may need a line more at another setting.
  pb->PlaceAsDesigned();
  int textBottom = 0;
  {
    fw::WindowDc dc(pb->Handle());
    fw::TCanvas canvas(dc.Dc(), pb->Font(), pb->PixelsPerInch());
    textBottom = JustifiedTextBottom(canvas, PageText ? PageText : "", pb->Width(), pb->Tag);
  }
  const int growth = TextBoxGrowth(pb->Height(), textBottom);
  // The text box and the panels that hold it grow; what lies below moves down.
  pb->PlaceAsDesigned(0, growth);
  pnlProgress->PlaceAsDesigned(0, growth);
  pnlMain->PlaceAsDesigned(0, growth);
  for (fw::TControl* below : std::initializer_list<fw::TControl*>{gbxProgress.get(), btnDownLoad.get(),
                                                                  btnHomePage.get(), btnNext.get(), btnCancel.get()})
    below->PlaceAsDesigned(growth, 0);
  SetClientHeightAsDesigned(growth);
}

void TfrmInstall::KeepWarningLabelsApart() {
  if (!Label3->Visible()) return;
  const int clear = Label2->Left() + Label2->Width() + pnlProgress->Scale(kWarningLabelsGap);
  Label3->SetLeft(std::max(Label3->DesignedBounds().Left, clear));
}

fw::Failure TfrmInstall::FormCreate() {
  SetPageText(kWelcomeText);
  CopyDone = false;
  Page = 0;
  FillPluginFiles();
  return CreateWorker();
}

void TfrmInstall::FormShow() {
  lblCaption->SetCaption("Kelvara V1.5 Install ");
  CenterCaption();
}

void TfrmInstall::CenterCaption() {
  const int gap = pnlMain->Scale(kCaptionGap);
  int left = (pnlMain->Width() - imgLabel->Width() - lblCaption->Width() - gap) / 2;
  imgLabel->SetLeft(left);
  lblCaption->SetLeft(left + imgLabel->Width() + gap);
}

void TfrmInstall::FormCloseQuery(bool& CanClose) {
  // Already closing as soon as the worker has stopped: nothing to ask.
  if (CloseWhenCopyEnds) {
    CanClose = false;
    return;
  }
  if (Page != 3) {
    CanClose = fw::Application.MessageBox("Are you sure you want to quit?", "Confirmation",
                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
  }
  // Closing during the copy stops the worker: it waits for it (serving its
  // calls to this thread meanwhile), or, beneath a box of the copy, closes the
  // window once it has stopped, as it does when a Cancel in such a box came
  // while the question was open.
  if (CanClose && Page == 2) CanClose = !CloseWhenCopyEnds && StopCopy();
}

void TfrmInstall::btnCancelClick() { Close(); }

fw::Failure TfrmInstall::btnNextClick() { return NextStep(); }

void TfrmInstall::btnDownLoadClick() { OpenAddress(DownloadAddress()); }

void TfrmInstall::btnHomePageClick() { OpenAddress(HomePageAddress()); }

void TfrmInstall::pbPaint(fw::TCanvas& canvas) {
  if (PageText) DrawJustified(canvas, PageText, pb->Width(), pb->Tag);
}
