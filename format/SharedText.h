#pragma once
// Text that many records carry alike (a file record's destination folder path, its
// Windows-version filter): the records that hold the same text share one copy of it.
//
// A package of tens of thousands of files names a few hundred folders; one copy of each folder's
// text per record would be the largest part of the file list. SharedText reads like a constant
// std::string; assigning a new text to one record gives that record its own copy and leaves the
// others as they were. Copies share the text, so copying a record costs no allocation. The
// reference count is atomic, so records may be copied on several threads. It is kept beside the
// text rather than in a std::shared_ptr, so that a record's SharedText is one pointer, not two.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace format {

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text)  // NOLINT: implicit, so that it is assigned like a std::string
      : text_(text.empty() ? nullptr : new Shared{{1}, std::move(text)}) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}  // NOLINT: implicit, as above
  SharedText(const SharedText& other) noexcept : text_(other.text_) {
    if (text_ != nullptr) text_->References.fetch_add(1, std::memory_order_relaxed);
  }
  SharedText(SharedText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  // By value: a copy or a move, then this record's old text let go.
  SharedText& operator=(SharedText other) noexcept {
    Shared* mine = text_;
    text_ = other.text_;
    other.text_ = mine;
    return *this;
  }
  ~SharedText() { clear(); }

  const std::string& str() const { return text_ != nullptr ? text_->Text : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT: reads like the text itself
  operator std::string_view() const { return str(); }    // NOLINT: as above

  bool empty() const { return text_ == nullptr; }
  std::size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  // Lets this record's copy go (others that share the text keep it).
  void clear() noexcept {
    if (text_ != nullptr && text_->References.fetch_sub(1, std::memory_order_acq_rel) == 1) delete text_;
    text_ = nullptr;
  }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.str() == b.str(); }
  friend bool operator!=(const SharedText& a, const SharedText& b) { return !(a == b); }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const std::string& a, const SharedText& b) { return a == b.str(); }
  friend bool operator!=(const SharedText& a, const std::string& b) { return !(a == b); }
  friend bool operator!=(const std::string& a, const SharedText& b) { return !(a == b); }
  friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
  friend bool operator!=(const SharedText& a, const char* b) { return !(a == b); }
  friend std::string operator+(const SharedText& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const SharedText& b) { return a + b.str(); }
  friend std::string operator+(const SharedText& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, const SharedText& b) { return a + b.str(); }

 private:
  struct Shared {
    std::atomic<std::size_t> References;
    const std::string Text;
  };
  static const std::string& Empty();

  Shared* text_ = nullptr;  // null for the empty text
};

// Hands out one SharedText per distinct text while a list of records is read, so that records
// with the same text share it. Holds a reference to every text it handed out until it goes.
class SharedTextPool {
 public:
  SharedText Get(std::string_view text);

 private:
  // Keys view the texts the values own.
  std::unordered_map<std::string_view, SharedText> texts_;
};

}  // namespace format
