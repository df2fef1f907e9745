#pragma once
// The progress line of `pkgtool build` on a terminal: one line rewritten in place.

#include <chrono>
#include <cstdio>
#include <string>

#include "PackageBuilder.h"

namespace pkgtool {

// "  12.3 of 300.0 MB (4%), 45.6 MB/s, 120 of 4002 files"
std::string ProgressText(const BuildProgress& progress);

// Writes the line to `stream` at most a few times a second; Finish clears it, so the next output
// starts on a clean line.
class ProgressLine {
 public:
  explicit ProgressLine(std::FILE* stream) : stream_(stream) {}
  ~ProgressLine() { Finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const BuildProgress& progress);
  void Finish();

 private:
  std::FILE* stream_;
  std::size_t shown_ = 0;  // length of the line on screen
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace pkgtool
