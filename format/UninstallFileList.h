#pragma once
// The uninstall log's file entries as the install run gathers them: one per file, folder and
// shortcut it creates, so tens of thousands in a large package.
//
// A std::vector<TUNS_FILE_DATA> costs a 40-byte record and a heap block per path, and grows by
// copying itself whole. This list keeps the paths one after another in blocks that never move
// and each entry's kind, flags and position in 8 bytes: about the path's length plus 8 bytes an
// entry, which is what the log stores. It reads like a vector of TUNS_FILE_DATA handed out by
// value (the entries cannot be changed in place).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "format/UninstallLog.h"

namespace format {

class UninstallFileList {
 public:
  // What "->" on an iterator gives: the entry it made, held while the expression lasts.
  struct Arrow {
    TUNS_FILE_DATA value;
    const TUNS_FILE_DATA* operator->() const { return &value; }
  };

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TUNS_FILE_DATA;
    using difference_type = std::ptrdiff_t;
    using pointer = Arrow;
    using reference = TUNS_FILE_DATA;  // made on reading

    const_iterator() = default;
    const_iterator(const UninstallFileList* list, std::size_t index) : list_(list), index_(index) {}
    TUNS_FILE_DATA operator*() const { return (*list_)[index_]; }
    Arrow operator->() const { return {**this}; }
    TUNS_FILE_DATA operator[](difference_type n) const { return (*list_)[Index(n)]; }
    const_iterator& operator++() { ++index_; return *this; }
    const_iterator operator++(int) { const_iterator old = *this; ++index_; return old; }
    const_iterator& operator--() { --index_; return *this; }
    const_iterator operator--(int) { const_iterator old = *this; --index_; return old; }
    const_iterator& operator+=(difference_type n) { index_ = Index(n); return *this; }
    const_iterator& operator-=(difference_type n) { index_ = Index(-n); return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.index_ != b.index_; }
    friend bool operator<(const const_iterator& a, const const_iterator& b) { return a.index_ < b.index_; }
    friend bool operator>(const const_iterator& a, const const_iterator& b) { return a.index_ > b.index_; }
    friend bool operator<=(const const_iterator& a, const const_iterator& b) { return a.index_ <= b.index_; }
    friend bool operator>=(const const_iterator& a, const const_iterator& b) { return a.index_ >= b.index_; }

   private:
    std::size_t Index(difference_type n) const {
      return static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
    }
    const UninstallFileList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using value_type = TUNS_FILE_DATA;

  UninstallFileList() = default;
  UninstallFileList(const std::vector<TUNS_FILE_DATA>& entries);  // NOLINT: implicit, like a vector's copy

  // Throws FormatError when the paths together reach 4 GiB.
  void push_back(const TUNS_FILE_DATA& entry);
  void clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // `index` must be below size().
  TUNS_FILE_DATA operator[](std::size_t index) const;
  TUNS_FILE_DATA front() const { return (*this)[0]; }
  TUNS_FILE_DATA back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  operator std::vector<TUNS_FILE_DATA>() const { return {begin(), end()}; }  // NOLINT: a copy, like the vector's

  // Appends entry `index` as the log stores it: string FileName, 1 byte Kind, 2 bytes Flags.
  void WriteEntry(std::size_t index, Bytes& out) const;

 private:
  struct Entry {                // 8 bytes
    std::uint32_t NameStart;    // position of the path in names_
    std::uint16_t Flags;
    std::uint8_t Kind;
  };
  std::size_t NameEnd(std::size_t index) const;

  std::deque<char> names_;     // the paths, one after another, without separators
  std::deque<Entry> entries_;  // a deque grows by blocks, never by copying what it holds
};

bool operator==(const UninstallFileList& a, const std::vector<TUNS_FILE_DATA>& b);
inline bool operator==(const std::vector<TUNS_FILE_DATA>& a, const UninstallFileList& b) { return b == a; }

}  // namespace format
