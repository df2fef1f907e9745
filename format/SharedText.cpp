#include "format/SharedText.h"

namespace format {

const std::string& SharedText::Empty() {
  static const std::string empty;
  return empty;
}

SharedText SharedTextPool::Get(std::string_view text) {
  if (text.empty()) return SharedText();
  auto found = texts_.find(text);
  if (found != texts_.end()) return found->second;
  SharedText shared{std::string(text)};
  texts_.emplace(std::string_view(shared.str()), shared);
  return shared;
}

}  // namespace format
