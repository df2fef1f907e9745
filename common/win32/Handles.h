#pragma once
// Owners of kernel handles, directory searches, registry keys and memory that Windows hands out,
// shared by every Windows program of the project. Each is move-only (or pinned) and closes its
// handle when it goes; the handle is never closed anywhere else.

#include <windows.h>

#include <utility>

// A kernel handle (file, process, thread, event) closed with CloseHandle. Both null and
// INVALID_HANDLE_VALUE mean "none", so the result of CreateFileW and of CreateProcessW fit alike.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return Valid(); }
  void Reset(HANDLE handle = nullptr) noexcept {
    if (Valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  // Hands the handle over without closing it; the caller closes it.
  [[nodiscard]] HANDLE Release() { return std::exchange(handle_, nullptr); }

 private:
  HANDLE handle_ = nullptr;
};

// A directory search closed with FindClose.
class UniqueFindHandle {
 public:
  explicit UniqueFindHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueFindHandle() { Reset(); }
  UniqueFindHandle(const UniqueFindHandle&) = delete;
  UniqueFindHandle& operator=(const UniqueFindHandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return Valid(); }
  // Ends the search now (a folder being searched cannot be removed).
  void Reset() noexcept {
    if (Valid()) FindClose(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// An open registry key closed with RegCloseKey.
class UniqueRegKey {
 public:
  UniqueRegKey() = default;
  ~UniqueRegKey() { Reset(); }
  UniqueRegKey(UniqueRegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  UniqueRegKey& operator=(UniqueRegKey&& other) noexcept {
    if (this != &other) {
      Reset();
      key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
  }
  UniqueRegKey(const UniqueRegKey&) = delete;
  UniqueRegKey& operator=(const UniqueRegKey&) = delete;

  HKEY Get() const { return key_; }
  HKEY* Receive() {
    Reset();
    return &key_;
  }
  explicit operator bool() const { return key_ != nullptr; }
  void Reset() noexcept {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

// Memory that Windows handed out to be released with LocalFree (security descriptors, SID texts,
// system messages).
template <class T>
class LocalMemory {
 public:
  LocalMemory() = default;
  ~LocalMemory() {
    if (pointer_ != nullptr) LocalFree(pointer_);
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;

  T Get() const { return pointer_; }
  T* Receive() { return &pointer_; }

 private:
  T pointer_ = nullptr;
};
