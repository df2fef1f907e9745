/*
 * Fills a tick list with a fixed main-program line and one line per package component, then turns
 * the ticks into the install choices. InitPage fills the list once and works out the first result;
 * after that each change event reaches lv_ComponentChange, which calls UpdateSelection for every
 * line but the first. UpdateSelection recounts the whole list each time, so there is no running
 * total to keep in step.
 */
#include "wizard/ComponentForm.h"

#include <string>
#include <vector>

#include "platform/FormatSize.h"
#include "text/CommaList.h"
#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kComponents;
constexpr const char* kMainProgram = "主程序";

// Places, in design pixels.
constexpr int kLabel18Left = 20, kLabel18Top = 14;
constexpr int kLabel19Left = 30, kLabel19Top = 36;
constexpr ui::TBounds kLabel4{30, 72, 460, 28};
constexpr ui::TBounds kPanel12{30, 104, 455, 150};
// Leaves 2 pixels on each side of the 455 by 150 panel: 2 + 451 + 2 and 2 + 146 + 2. Change it
// together with kPanel12.
constexpr ui::TBounds kComponentList{2, 2, 451, 146};  // fills the panel inside its bevel
constexpr int kColumnWidth = 400;
constexpr int kLabel9Left = 30, kLabel9Top = 264;
constexpr int kSizeLeft = 130, kSizeTop = 264;

}  // namespace

TfrmComponent::TfrmComponent()
    : Label18(*this, kLabel18Left, kLabel18Top, "选择安装组件"),
      Label19(*this, kLabel19Left, kLabel19Top, "选择你要安装的哪些组件"),
      Label4(*this, kLabel4, "选择您想要安装的组件，点击[下一步]继续。"),
      Panel12(*this, kPanel12),
      lv_Component(Panel12, kComponentList, "组件名称", kColumnWidth),
      Label9(*this, kLabel9Left, kLabel9Top, "所需空间大小"),
      lbSize(*this, kSizeLeft, kSizeTop, "lbSize") {
  Label18.Hint = "019";
  Label19.Hint = "020";
  Label4.Hint = "021";
  Label9.Hint = "047";
  Label18.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label18, &Label19, &Label4, &Label9, &lbSize}) label->SetTransparent(true);
  Label4.SetWordWrap(true);
  Panel12.SetBevelOuter(ui::TBevelCut::Lowered);
  lv_Component.OnChange = [this](int index, ui::TItemChange change) { lv_ComponentChange(index, change); };
}

void TfrmComponent::InitPage() {
  LoadPagePicture(kSection);
  TfrmBasePage::InitPage();
  FillComponents();
  // Sets the size label and the choices explicitly, so they are right whether or not filling the
  // list raised change events.
  UpdateSelection();
}

void TfrmComponent::FillComponents() {
  lv_Component.BeginUpdate();
  lv_Component.Clear();
  // The main program's size is shown by the install-folder page, never added here; its line
  // keeps a size of 0.
  lv_Component.SetChecked(lv_Component.Add(kMainProgram, 0), true);
  for (const TCOMPILE_COMPONENT_DATA& component : PageEngine().Settings().FComponentList) {
    // Sizes are unsigned 32-bit numbers: 3 GiB is 3 GiB, as the install-folder page counts it.
    lv_Component.SetChecked(lv_Component.Add(component.Name, static_cast<std::uint32_t>(component.Size)), true);
  }
  lv_Component.EndUpdate();
}

void TfrmComponent::UpdateSelection() {
  std::vector<std::string> names;
  std::int64_t total = 0;
  for (int line = 1; line < lv_Component.Count(); ++line) {
    if (!lv_Component.Checked(line)) continue;
    names.push_back(lv_Component.Caption(line));
    total += lv_Component.Size(line);
  }
  lbSize.SetCaption(FormatSize(total));
  PageEngine().Choices().Components = names.empty() ? std::string() : WriteCommaList(names);
}

void TfrmComponent::lv_ComponentChange(int index, ui::TItemChange change) {
  if (index == 0) {
    if (change == ui::TItemChange::State && !lv_Component.Checked(0)) lv_Component.SetChecked(0, true);
    return;
  }
  UpdateSelection();
}
