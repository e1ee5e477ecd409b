#include "resources/install_form.h"

#include "resources/install_form_ids.h"

namespace {

constexpr fw::TFont Font(const char* name, int height, bool bold, bool italic, fw::TColor color) {
  fw::TFont font;
  font.Name = name;
  font.Height = height;
  font.Bold = bold;
  font.Italic = italic;
  font.Color = color;
  return font;
}

constexpr fw::TControlArgs Control(int id, fw::TBounds bounds, const char* caption, const fw::TFont& font, bool visible,
                                   int tabOrder) {
  fw::TControlArgs args;
  args.Id = id;
  args.Bounds = bounds;
  args.Caption = caption;
  args.Font = font;
  args.Visible = visible;
  args.TabOrder = tabOrder;
  return args;
}

constexpr InstallFormDescription Describe() {
  // Looked up when drawn, so that the text follows a change of the colour
  // scheme: the button face's text colour, since every text lies on the face.
  constexpr fw::TColor buttonText = fw::clBtnText;
  constexpr fw::TFont regular = Font("MS Sans Serif", 11, false, false, buttonText);
  constexpr fw::TFont bold = Font("MS Sans Serif", 11, true, false, buttonText);
  constexpr bool shown = true;
  constexpr bool hidden = false;
  constexpr int noTabStop = -1;

  InstallFormDescription d{};
  d.Form = Control(0, {0, 0, 492, 325}, "Install", regular, hidden, noTabStop);
  d.PnlMain = Control(kIdPnlMain, {0, 0, 492, 290}, "", regular, shown, 0);
  d.LblCaption = Control(kIdLblCaption, {104, 20, 241, 23}, "Kelvara Install",
                         Font("Tahoma", 19, true, true, buttonText), shown, noTabStop);
  d.ImgLabel = Control(kIdImgLabel, {64, 16, 32, 32}, "", regular, shown, noTabStop);
  d.PnlProgress = Control(kIdPnlProgress, {8, 56, 476, 224}, "", regular, shown, 0);
  d.Pb = Control(kIdPb, {1, 1, 474, 160}, "", bold, shown, noTabStop);
  d.PbTag = 22;
  d.Label2 = Control(kIdLabel2, {128, 4, 85, 24}, "Warning!", Font("MS Sans Serif", 19, true, false, RGB(255, 0, 0)),
                     hidden, noTabStop);
  d.Label3 = Control(kIdLabel3, {226, 14, 122, 13}, "Installation aborted!!!",
                     Font("MS Sans Serif", 12, true, false, RGB(0, 0, 0)), hidden, noTabStop);
  d.GbxProgress = Control(kIdGbxProgress, {9, 160, 457, 49}, "Copy files progress", bold, hidden, 0);
  d.GProgress = Control(kIdGProgress, {8, 20, 441, 20}, "", bold, shown, noTabStop);
  d.BtnDownLoad = Control(kIdBtnDownLoad, {40, 184, 185, 25}, "Download \"Brisvale\"", regular, hidden, 1);
  d.BtnHomePage = Control(kIdBtnHomePage, {248, 184, 185, 25}, "Quillmere homepage", regular, hidden, 2);
  d.BtnNext = Control(kIdBtnNext, {320, 297, 75, 25}, "&Next", regular, shown, 1);
  d.BtnCancel = Control(kIdBtnCancel, {408, 297, 75, 25}, "Cancel", regular, shown, 2);
  return d;
}

// Made by the compiler: the program holds the description as data.
constexpr InstallFormDescription kInstallForm = Describe();

}  // namespace

const InstallFormDescription& LoadInstallForm() { return kInstallForm; }
