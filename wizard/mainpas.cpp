#include "wizard/mainpas.h"

#include <algorithm>

#include "framework/canvas.h"
#include "resources/install_form.h"
#include "resources/install_form_ids.h"
#include "resources/resource_names.h"
#include "wizard/maker_links.h"
#include "wizard/open_page.h"
#include "wizard/page_texts.h"
#include "wizard/plugin_info.h"
#include "wizard/text_panel.h"

// The window module's own: the host folder, empty until the host check reads
// it, and the one window.
fw::String HostDir;
TfrmInstall* frmInstall = nullptr;

namespace {

constexpr int kCaptionGap = 8;
// Between "Warning!" and "Installation aborted!!!", at 96 pixels per inch.
constexpr int kWarningLabelsGap = 13;

fw::TControlArgs FormArgs() { return LoadInstallForm().Form; }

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

enum class ControlKind : unsigned char { kPanel, kLabel, kImage, kPaintBox, kGroupBox, kGauge, kButton };

// One control of the form description: what it is, which control holds it
// (an earlier row, or the window) and its description.
struct ControlRow {
  ControlKind kind;
  signed char parent;
  fw::TControlArgs InstallFormDescription::* args;
};

constexpr signed char kWindow = -1;
using D = InstallFormDescription;
// Within each parent, made (and so stacked) in this order. The labels size
// themselves to their captions, the warning labels too, so that a wider
// substitute font does not cut them off.
constexpr ControlRow kControlRows[] = {
    {ControlKind::kPanel, kWindow, &D::PnlMain},     // 0
    {ControlKind::kLabel, 0, &D::LblCaption},        // 1
    {ControlKind::kImage, 0, &D::ImgLabel},          // 2
    {ControlKind::kPanel, 0, &D::PnlProgress},       // 3
    {ControlKind::kPaintBox, 3, &D::Pb},             // 4
    {ControlKind::kLabel, 3, &D::Label2},            // 5
    {ControlKind::kLabel, 3, &D::Label3},            // 6
    {ControlKind::kGroupBox, 3, &D::GbxProgress},    // 7
    {ControlKind::kGauge, 7, &D::GProgress},         // 8
    {ControlKind::kButton, 3, &D::BtnDownLoad},      // 9
    {ControlKind::kButton, 3, &D::BtnHomePage},      // 10
    {ControlKind::kButton, kWindow, &D::BtnNext},    // 11
    {ControlKind::kButton, kWindow, &D::BtnCancel},  // 12
};

fw::TControl* NewControl(ControlKind kind, fw::TControl* parent, const fw::TControlArgs& args) {
  switch (kind) {
    case ControlKind::kPanel:
      return new fw::TPanel(parent, args);
    case ControlKind::kLabel:
      return new fw::TLabel(parent, args, true);
    case ControlKind::kImage:
      return new fw::TImage(parent, args, IDI_SETUP_PICTURE);
    case ControlKind::kPaintBox:
      return new fw::TPaintBox(parent, args);
    case ControlKind::kGroupBox:
      return new fw::TGroupBox(parent, args);
    case ControlKind::kGauge:
      return new fw::TGauge(parent, args);
    case ControlKind::kButton:
      break;
  }
  return new fw::TButton(parent, args);
}

}  // namespace

fw::Failure TfrmInstall::CreateControls() {
  static_assert(sizeof(kControlRows) / sizeof(kControlRows[0]) == sizeof(controls_) / sizeof(controls_[0]));
  const InstallFormDescription& d = LoadInstallForm();
  for (int i = 0; i < static_cast<int>(sizeof(controls_) / sizeof(controls_[0])); ++i) {
    const ControlRow& row = kControlRows[i];
    fw::TControl* parent = row.parent == kWindow ? static_cast<fw::TControl*>(this) : controls_[row.parent].get();
    controls_[i].reset(NewControl(row.kind, parent, d.*row.args));
    if (const fw::Failure& failure = controls_[i]->CreationFailure()) return failure;
  }
  auto at = [this](int row) { return controls_[row].get(); };
  pnlMain = static_cast<fw::TPanel*>(at(0));
  lblCaption = static_cast<fw::TLabel*>(at(1));
  imgLabel = static_cast<fw::TImage*>(at(2));
  pnlProgress = static_cast<fw::TPanel*>(at(3));
  pb = static_cast<fw::TPaintBox*>(at(4));
  Label2 = static_cast<fw::TLabel*>(at(5));
  Label3 = static_cast<fw::TLabel*>(at(6));
  gbxProgress = static_cast<fw::TGroupBox*>(at(7));
  gProgress = static_cast<fw::TGauge*>(at(8));
  btnDownLoad = static_cast<fw::TButton*>(at(9));
  btnHomePage = static_cast<fw::TButton*>(at(10));
  btnNext = static_cast<fw::TButton*>(at(11));
  btnCancel = static_cast<fw::TButton*>(at(12));
  pb->Tag = d.PbTag;
  return fw::Failure();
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
  OnClose = [this] { FormClose(); };
  OnQueryEndSession = [this](LPARAM reason) { return FormQueryEndSession(reason); };
  OnEndSession = [this](bool ending, LPARAM reason) { FormEndSession(ending, reason); };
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
  for (fw::TControl* below :
       std::initializer_list<fw::TControl*>{gbxProgress, btnDownLoad, btnHomePage, btnNext, btnCancel})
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
  StartAtWelcomePage();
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

void TfrmInstall::btnCancelClick() { Close(); }

fw::Failure TfrmInstall::btnNextClick() { return NextStep(); }

void TfrmInstall::btnDownLoadClick() { OpenPageAtUserLevel(DownloadAddress()); }

void TfrmInstall::btnHomePageClick() { OpenPageAtUserLevel(HomePageAddress()); }

void TfrmInstall::pbPaint(fw::TCanvas& canvas) {
  if (PageText) DrawJustified(canvas, PageText, pb->Width(), pb->Tag);
}
