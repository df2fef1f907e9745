#include "wizard/LanguageForm.h"

#include <stdexcept>
#include <utility>

#include "text/CommaList.h"
#include "wizard/EngineTexts.h"
#include "wizard/PageEngine.h"

namespace {

constexpr int kIconSize = 32;  // design pixels

// The dialog's fixed picture: the system's question icon, in a copy of our own, loaded with as
// many pixels as it is drawn with at `dpi`.
ui::TPicture QuestionIcon(int dpi) {
  ui::TPicture picture;
  const int pixels = ui::ScaleDesign(kIconSize, dpi);
  UniqueIcon icon(static_cast<HICON>(LoadImageW(nullptr, IDI_QUESTION, IMAGE_ICON, pixels, pixels, 0)));
  if (!icon) {
    HICON shared = static_cast<HICON>(LoadImageW(nullptr, IDI_QUESTION, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    if (shared != nullptr) icon = UniqueIcon(CopyIcon(shared));
  }
  if (icon) picture.AssignIcon(std::move(icon), kIconSize, kIconSize);
  return picture;
}

}  // namespace

TfrmLanguage::TfrmLanguage()
    : ui::TForm(ui::TBorderStyle::Dialog, ui::biSystemMenu),
      Image1(*this, {16, 16, 32, 32}),
      Label1(*this, {64, 17, 320, 37}, "请选择安装向导在安装设置过程中，所显示的语言类型。"),
      cb_Language(*this, {73, 69, 289, 20}),
      BitBtn1(*this, {192, 104, 75, 25}, "确定(&O)"),
      BitBtn2(*this, {280, 104, 75, 25}, "取消(&C)") {
  if (!PageEngineAvailable()) throw std::logic_error("TfrmLanguage needs the engine");
  SetCaption("语言选择");
  Hint = "052";
  SetClientSize(396, 141);
  SetPosition(ui::TPosition::DesktopCenter);

  Image1.SetAutoSize(true);
  Image1.SetPicture(QuestionIcon(Dpi()));
  Label1.Hint = "053";
  Label1.SetWordWrap(true);
  BitBtn1.Hint = "058";
  BitBtn1.SetModalResult(ui::mrOk);
  BitBtn1.SetDefault(true);
  BitBtn2.Hint = "040";
  BitBtn2.SetModalResult(ui::mrCancel);
  BitBtn2.SetCancel(true);
  cb_Language.OnChange = [this] { cb_LanguageChange(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };

  FOldLanguage = PageEngine().Language();
  FillLanguages();
}

void TfrmLanguage::FillLanguages() {
  const std::vector<std::string> languages = PageEngine().OfferedLanguages();
  if (languages.empty()) return;
  for (const std::string& language : languages) cb_Language.AddItem(language);
  cb_Language.SetItemIndex(0);
  cb_LanguageChange();
}

void TfrmLanguage::cb_LanguageChange() {
  PageEngine().SelectLanguage(cb_Language.Text());
  LocalizeForm();
}

void TfrmLanguage::LocalizeForm() {
  LocalizeControl(*this);
  LocalizeControl(Label1);
  LocalizeControl(BitBtn1);
  LocalizeControl(BitBtn2);
}

void TfrmLanguage::FormCloseQuery(bool& canClose) {
  if (ModalResult() != ui::mrOk) PageEngine().SelectLanguage(FOldLanguage);
  canClose = true;
}
