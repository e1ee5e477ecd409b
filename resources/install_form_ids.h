// Control IDs of the wizard window, stable so that accessibility tools and
// tests can find each control (GetDlgItem on its parent).
#pragma once

// The wizard window's class, by which another launch finds it.
#define SETUP_WIZARD_CLASS "TfrmInstall"

enum InstallFormControlId : int {
  kIdPnlMain = 101,
  kIdBtnNext = 102,
  kIdBtnCancel = 103,
  kIdLblCaption = 104,
  kIdImgLabel = 105,
  kIdPnlProgress = 106,
  kIdGbxProgress = 107,
  kIdGProgress = 108,
  kIdPb = 109,
  kIdBtnDownLoad = 110,
  kIdBtnHomePage = 111,
  kIdLabel2 = 112,
  kIdLabel3 = 113,
};
