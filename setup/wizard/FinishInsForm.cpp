#include "wizard/FinishInsForm.h"

#include "text/CommaList.h"
#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kFinish;

// Places, in design pixels; the part left of x 168 belongs to the page picture.
constexpr ui::TBounds kLabel3{168, 16, 330, 40};
constexpr ui::TBounds kLabel1{168, 64, 330, 60};
constexpr ui::TBounds kLabel2{168, 140, 330, 28};
constexpr int kOptionBoxLeft = 168;
constexpr int kOptionBoxWidth = 14;
constexpr int kOptionBoxHeight = 17;
constexpr int kOptionLabelLeft = 188;

}  // namespace

TfrmFinishIns::TfrmFinishIns()
    : Label3(*this, kLabel3, "“%s”安装向导已完成安装"),
      Label1(*this, kLabel1, "安装程序已在您电脑中成功安装了“%s”，此应用程序可通过快捷方式启动运行。"),
      Label2(*this, kLabel2, "点击“完成”按钮退出安装向导") {
  Label3.Hint = "035";
  Label1.Hint = "036";
  Label2.Hint = "037";
  Label3.SetFont(ui::TFontSpec{"宋体", -16, true});
  for (ui::TLabel* label : {&Label3, &Label1, &Label2}) {
    label->SetTransparent(true);
    label->SetWordWrap(true);
  }
}

TfrmFinishIns::~TfrmFinishIns() {
  // The option controls go before the page's window; their handlers must not run meanwhile.
  for (TFINISHED_INS_OPTION& option : FOptions) {
    option.Label->OnClick = nullptr;
    option.CheckBox->OnClick = nullptr;
  }
  FOptions.clear();
}

void TfrmFinishIns::InitPage() {
  LoadPagePicture(kSection);
  const TINSTALL_PROCESS_PARMS& parms = PageEngine().Choices();
  if (parms.RunApp) AddOption(parms.RunAppValue, kRunApp);
  if (parms.SetHomePage) AddOption(parms.HomePageValue, kSetHomePage);
  if (parms.OpenReadme) AddOption(parms.ReadmeValue, kOpenReadme);
  TfrmBasePage::InitPage();
}

void TfrmFinishIns::AddOption(const std::string& value, int kind) {
  const std::vector<std::string> items = ParseCommaList(value);
  if (items.size() < 2) return;
  TFINISHED_INS_OPTION option;
  option.CheckBox = std::make_unique<ui::TCheckBox>(*this, ui::TBounds{kOptionBoxLeft, FNextTop, kOptionBoxWidth, kOptionBoxHeight});
  option.CheckBox->Tag = kind;
  ui::TCheckBox* box = option.CheckBox.get();
  option.CheckBox->OnClick = [this, box] { OptionClick(*box); };
  option.Label = std::make_unique<ui::TLabel>(*this, kOptionLabelLeft, FNextTop, items[0]);
  option.Label->SetTransparent(true);
  option.Label->Tag = kind;
  ui::TLabel* label = option.Label.get();
  option.Label->OnClick = [this, label] { OptionClick(*label); };
  box->SetCaptionLabel(label);
  option.Target = items[1];
  FNextTop += kOptionSpacing;
  FOptions.push_back(std::move(option));
  box->SetChecked(true);
}

void TfrmFinishIns::OptionClick(ui::TControl& sender) {
  for (TFINISHED_INS_OPTION& option : FOptions) {
    if (option.Label.get() == &sender) {
      option.CheckBox->Toggle();
      return;
    }
  }
  auto* box = dynamic_cast<ui::TCheckBox*>(&sender);
  if (box == nullptr) return;
  TINSTALL_PROCESS_PARMS& parms = PageEngine().Choices();
  switch (box->Tag) {
    case kRunApp:
      parms.RunApp = box->Checked();
      break;
    case kSetHomePage:
      parms.SetHomePage = box->Checked();
      break;
    case kOpenReadme:
      parms.OpenReadme = box->Checked();
      break;
    default:
      break;
  }
}
