#include "wizard/ui/KeyTargets.h"

#include <algorithm>
#include <vector>

namespace ui {
namespace {

std::vector<TKeyTarget*>& Targets() {
  static std::vector<TKeyTarget*> targets;
  return targets;
}

}  // namespace

void AddKeyTarget(TKeyTarget* target) { Targets().push_back(target); }

void RemoveKeyTarget(TKeyTarget* target) {
  std::vector<TKeyTarget*>& targets = Targets();
  targets.erase(std::remove(targets.begin(), targets.end(), target), targets.end());
}

bool OfferKeyToTargets(const MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  // A copy: a target may register or leave while it handles the key.
  const std::vector<TKeyTarget*> targets = Targets();
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const std::vector<TKeyTarget*>& current = Targets();
    if (std::find(current.begin(), current.end(), *it) == current.end()) continue;
    if ((*it)->TranslateKey(message)) return true;
  }
  return false;
}

bool IsPageKeyFor(const MSG& message, HWND document) {
  if (message.message != WM_KEYDOWN || (message.wParam != VK_NEXT && message.wParam != VK_PRIOR)) return false;
  if (document == nullptr || message.hwnd == nullptr || !IsWindowVisible(document)) return false;
  return GetAncestor(message.hwnd, GA_ROOT) == GetAncestor(document, GA_ROOT);
}

}  // namespace ui
