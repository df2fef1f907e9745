#include "Suggestion.h"

#include <algorithm>

namespace pkgtool {

namespace {

// The characters of UTF-8 text, ASCII letters folded to lower case.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    std::string character = text.substr(i, length);
    if (length == 1 && character[0] >= 'A' && character[0] <= 'Z') character[0] = static_cast<char>(character[0] + 32);
    characters.push_back(character);
    i += length;
  }
  return characters;
}

std::size_t Distance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string ClosestName(const std::string& word, const std::vector<std::string>& known, std::size_t share) {
  const std::vector<std::string> letters = Characters(word);
  std::string best;
  std::size_t bestDistance = 0;
  for (const std::string& name : known) {
    if (name == word) continue;
    const std::vector<std::string> other = Characters(name);
    const std::size_t distance = Distance(letters, other);
    const std::size_t limit = std::max<std::size_t>(1, std::max(letters.size(), other.size()) / share);
    if (distance <= limit && (best.empty() || distance < bestDistance)) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& known) {
  const std::string closest = ClosestName(word, known);
  return closest.empty() ? std::string() : " (did you mean " + closest + "?)";
}

}  // namespace pkgtool
