// The wizard window's form description: every control's place, size, caption,
// font, visibility and tab order, at 96 pixels per inch.
#pragma once

#include "framework/control.h"

struct InstallFormDescription {
  fw::TControlArgs Form;
  fw::TControlArgs PnlMain;
  fw::TControlArgs LblCaption;
  fw::TControlArgs ImgLabel;
  fw::TControlArgs PnlProgress;
  fw::TControlArgs Pb;
  int PbTag;
  fw::TControlArgs Label2;
  fw::TControlArgs Label3;
  fw::TControlArgs GbxProgress;
  fw::TControlArgs GProgress;
  fw::TControlArgs BtnDownLoad;
  fw::TControlArgs BtnHomePage;
  fw::TControlArgs BtnNext;
  fw::TControlArgs BtnCancel;
};

// The description; its colours name the system's, looked up when drawn.
const InstallFormDescription& LoadInstallForm();
