// The player module under Wine, with and without a sound device (ctest runs these tests twice:
// plainly, where Wine finds no sound device here, and with ALSA's null device as the output).
#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ModuleFiles.h"
#include "engine/ZipDll.h"
#include "win32/GbkWide.h"

namespace {

using moduletest::ExtractModule;

using Notification = void(WINAPI*)(void*);
using StartPlayFunction = void(WINAPI*)(const char*, Notification, void*);
using NoArgumentFunction = void(WINAPI*)();

// A WAV file of `milliseconds` of a quiet 8-bit mono tone at 8 kHz.
std::string ShortWav(unsigned milliseconds) {
  const std::uint32_t samples = 8 * milliseconds;
  std::string wav;
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto u16 = [&](std::uint16_t v) {
    wav.push_back(static_cast<char>(v));
    wav.push_back(static_cast<char>(v >> 8));
  };
  wav += "RIFF";
  u32(36 + samples);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);     // PCM
  u16(1);     // mono
  u32(8000);  // samples per second
  u32(8000);  // bytes per second
  u16(1);     // block align
  u16(8);     // bits per sample
  wav += "data";
  u32(samples);
  for (std::uint32_t i = 0; i < samples; ++i) wav.push_back(static_cast<char>((i / 8) % 2 ? 0x90 : 0x70));
  return wav;
}

bool HasSoundDevice() { return waveOutGetNumDevs() > 0; }

// Dispatches this thread's messages until `done` or `milliseconds` have passed.
template <typename Condition>
bool PumpUntil(Condition done, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

class PlayerModule : public ::testing::Test {
 protected:
  // Long enough that a start slowed by a busy machine still returns before the sound has ended,
  // which the check that StartPlay does not wait for the sound relies on (600 ms failed once).
  static constexpr unsigned kSoundMilliseconds = 1500;

  void SetUp() override {
    path_ = ExtractModule(moduletest::kPlayer);
    module_ = LoadLibraryW(wintext::ToWide(path_).c_str());
    ASSERT_NE(module_, nullptr);
    start_ = reinterpret_cast<StartPlayFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "StartPlay")));
    stop_ = reinterpret_cast<NoArgumentFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "StopPlay")));
    resume_ = reinterpret_cast<NoArgumentFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "Resume")));
    ASSERT_TRUE(start_ != nullptr && stop_ != nullptr && resume_ != nullptr);
    wav_ = moduletest::NewTempName("music", ".wav");
    moduletest::WriteFileBytes(wav_, ShortWav(kSoundMilliseconds));
  }
  void TearDown() override {
    if (stop_ != nullptr) stop_();
    if (module_ != nullptr) FreeLibrary(module_);
    moduletest::DeleteTempFile(wav_);
  }

  // What the notification saw; it calls Resume, as setup's does.
  struct Ended {
    int count = 0;
    DWORD thread = 0;
    NoArgumentFunction resume = nullptr;
  };
  static void WINAPI OnEnded(void* context) {
    auto* ended = static_cast<Ended*>(context);
    ++ended->count;
    ended->thread = GetCurrentThreadId();
    ended->resume();
  }

  std::string path_;
  HMODULE module_ = nullptr;
  StartPlayFunction start_ = nullptr;
  NoArgumentFunction stop_ = nullptr;
  NoArgumentFunction resume_ = nullptr;
  std::string wav_;
};

TEST_F(PlayerModule, ExportsCanBeCalledInAnyOrder) {
  Ended ended;
  ended.resume = resume_;
  const std::string text = moduletest::NewTempName("not-a-sound", ".wav");
  moduletest::WriteFileBytes(text, "this is no sound");
  stop_();
  resume_();
  start_(nullptr, &OnEnded, &ended);
  resume_();
  start_((moduletest::TempFolder() + "no-such-music.mp3").c_str(), &OnEnded, &ended);
  start_(text.c_str(), &OnEnded, &ended);
  resume_();
  stop_();
  stop_();
  resume_();
  stop_();
  start_(wav_.c_str(), nullptr, nullptr);  // no notification wanted
  PumpUntil([] { return false; }, 800);
  stop_();
  EXPECT_EQ(ended.count, 0);
  moduletest::DeleteTempFile(text);
}

TEST_F(PlayerModule, EndOfSoundIsNotifiedOnTheStartingThreadAndResumePlaysAgain) {
  if (!HasSoundDevice()) GTEST_SKIP() << "no sound device (the null_sound run has one)";
  Ended ended;
  ended.resume = resume_;
  start_(wav_.c_str(), &OnEnded, &ended);
  // Had StartPlay waited for the sound, MCI's end report would already be queued for this thread.
  MSG queued;
  EXPECT_FALSE(PeekMessageW(&queued, nullptr, MM_MCINOTIFY, MM_MCINOTIFY, PM_NOREMOVE)) << "StartPlay waited for the sound";
  ASSERT_TRUE(PumpUntil([&] { return ended.count >= 1; }, 10000)) << "no end notification";
  EXPECT_EQ(ended.thread, GetCurrentThreadId());
  ASSERT_TRUE(PumpUntil([&] { return ended.count >= 2; }, 10000)) << "Resume did not play the sound again";
  stop_();
  const int stoppedAt = ended.count;
  PumpUntil([] { return false; }, 800);
  EXPECT_EQ(ended.count, stoppedAt) << "notified after StopPlay";
  // The device is closed: the file is free again.
  EXPECT_TRUE(moduletest::DeleteTempFile(wav_));
}

TEST_F(PlayerModule, WithoutSoundDeviceNothingPlaysAndNothingFails) {
  if (HasSoundDevice()) GTEST_SKIP() << "this machine has a sound device";
  Ended ended;
  ended.resume = resume_;
  start_(wav_.c_str(), &OnEnded, &ended);
  resume_();
  PumpUntil([] { return false; }, 800);
  EXPECT_EQ(ended.count, 0);
}

// TZipDLL's side, against a player that records what it is asked.
struct FakeState {
  LONG unzipCalls;
  LONG releaseCalls;
  LONG startCalls;
  LONG stopCalls;
  LONG resumeCalls;
  Notification notification;
  void* context;
  char codecPath[MAX_PATH];
  char playPath[MAX_PATH];
};

FakeState& StateOf(HMODULE fake) {
  auto get = reinterpret_cast<FakeState*(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(fake, "GetFakeState")));
  return *get();
}

TEST(ZipDllPlayer, EndNotificationResumesTheMusicAndDestructorStopsIt) {
  const std::string fake = ExtractModule(moduletest::kFakeFull);
  HMODULE own = LoadLibraryW(wintext::ToWide(fake).c_str());  // to read the counters afterwards
  ASSERT_NE(own, nullptr);
  FakeState& state = StateOf(own);
  const std::string music = "C:\\\xD2\xF4\xC0\xD6\\bgm.mp3";  // GBK, handed on unchanged
  {
    TZipDLL zip;
    zip.LoadPlayer(fake);
    zip.StartPlay(music);
    ASSERT_EQ(state.startCalls, 1);
    EXPECT_EQ(std::string(state.playPath), music);
    ASSERT_NE(state.notification, nullptr);
    state.notification(state.context);  // the sound has ended
    state.notification(state.context);
    EXPECT_EQ(state.resumeCalls, 2);
    EXPECT_EQ(state.stopCalls, 0);
  }
  EXPECT_EQ(state.stopCalls, 1);
  FreeLibrary(own);
  EXPECT_FALSE(moduletest::IsLoaded(fake));
}

TEST(ZipDllPlayer, PlayerWithoutExportsIsNotCalled) {
  const std::string bare = ExtractModule(moduletest::kFakeBare);
  TZipDLL zip;
  zip.LoadPlayer(bare);
  ASSERT_TRUE(zip.PlayerLoaded());
  zip.StartPlay("C:\\music.wav");
  zip.Resume();
  zip.StopPlay();
}

TEST(ZipDllPlayer, DestructorClosesTheSoundAndUnloadsThePlayer) {
  const std::string player = ExtractModule(moduletest::kPlayer);
  const std::string wav = moduletest::NewTempName("music", ".wav");
  moduletest::WriteFileBytes(wav, ShortWav(2000));
  {
    TZipDLL zip;
    zip.LoadPlayer(player);
    ASSERT_TRUE(zip.PlayerLoaded());
    zip.StartPlay(wav);
    PumpUntil([] { return false; }, 300);
  }
  EXPECT_FALSE(moduletest::IsLoaded(player));
  EXPECT_TRUE(moduletest::DeleteTempFile(wav));
  EXPECT_TRUE(moduletest::DeleteTempFile(player));
}

}  // namespace
