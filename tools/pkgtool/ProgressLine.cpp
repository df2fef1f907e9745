#include "ProgressLine.h"

namespace pkgtool {

std::string ProgressText(const BuildProgress& progress) {
  const double done = static_cast<double>(progress.DoneBytes) / 1e6;
  const double total = static_cast<double>(progress.TotalBytes) / 1e6;
  const int percent = progress.TotalBytes == 0 ? 100 : static_cast<int>(progress.DoneBytes * 100 / progress.TotalBytes);
  char text[160];
  std::snprintf(text, sizeof text, "  %.1f of %.1f MB (%d%%), %.1f MB/s, %zu of %zu files", done, total, percent,
                progress.Seconds > 0 ? done / progress.Seconds : 0.0, progress.DoneFiles, progress.TotalFiles);
  return text;
}

void ProgressLine::Show(const BuildProgress& progress) {
  const auto now = std::chrono::steady_clock::now();
  const bool last = progress.DoneBytes == progress.TotalBytes && progress.DoneFiles == progress.TotalFiles;
  if (!last && shown_ != 0 && now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  std::string text = ProgressText(progress);
  const std::size_t length = text.size();
  if (length < shown_) text.append(shown_ - length, ' ');  // covers the rest of a longer line
  std::fprintf(stream_, "\r%s", text.c_str());
  std::fflush(stream_);
  shown_ = length;
}

void ProgressLine::Finish() {
  if (shown_ == 0) return;
  std::fprintf(stream_, "\r%s\r", std::string(shown_, ' ').c_str());
  std::fflush(stream_);
  shown_ = 0;
}

}  // namespace pkgtool
