// ui-timer: the bench's clock for what a person waits for on the screen. It runs inside the
// prefix, beside the program it times, so that it sees the windows as Windows shows them and
// times them with one clock.
//
//   ui-timer.exe window
//       shows a plain window captioned "ui-timer window", painted, until it is closed: Wine's own
//       start of a program that shows a window
//   ui-timer.exe first-window CAPTION PROGRAM [ARGS...]
//       starts PROGRAM and waits until its top-level window captioned CAPTION (or that of a copy
//       it starts of itself) is shown and painted, then ends them; prints "first-window SECONDS"
//   ui-timer.exe walk CAPTION PROGRAM [ARGS...]
//       starts setup and walks its wizard (captioned CAPTION) by the Enter key: on every page
//       until the ready page, whose Enter ("安装(&I)") starts the install; times that press to
//       the finish page shown and painted, sending the wizard a message every 20 ms meanwhile
//       to see how soon it answers; Enter on the finish page, then waits for setup's end.
//       Prints "press-to-finish SECONDS", "answers N", "slowest-answer SECONDS", "slowest-at
//       SECONDS" (when it was asked for, from the press) and "exit CODE"
//
// Exit 0 when the timing was taken, 1 when it could not be (the reason on stderr), 2 for a wrong
// command line. A window counts as painted when it and every child shown in it have no part left
// to paint and it has answered a message sent to it (so it is past its painting, not before it).
// Keys go in as keyboard input (SendInput) to the window in front, as a person's keys would.
//
// Not part of any shipped build: scripts/bench compiles it for each Windows build.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kWindowCaption[] = L"ui-timer window";
constexpr wchar_t kInstallButton[] = L"安装(&I)";
constexpr wchar_t kCancelButton[] = L"取消(&C)";
constexpr wchar_t kFinishButton[] = L"完成(&F)";
// The longest wait for any one thing: a window, a page, the end of the program.
constexpr double kTimeLimit = 600;

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / frequency;
}

int Fail(const char* what) {
  std::fprintf(stderr, "ui-timer: %s\n", what);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// The plain window.

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      DrawTextW(dc, L"Wine's own start of a program with a window", -1, &client,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int ShowPlainWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PlainWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"UiTimerWindow";
  if (!RegisterClassW(&windowClass)) return Fail("cannot register the window class");
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, kWindowCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 503, 386, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return Fail("cannot create the window");
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Watching another program's windows.

struct Started {
  PROCESS_INFORMATION process{};
  double at = 0;
};

std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') quoted += L'\\';
    quoted += c;
  }
  return quoted + L"\"";
}

bool Start(int argc, wchar_t** argv, int first, Started& started) {
  std::wstring commandLine;
  for (int i = first; i < argc; ++i) commandLine += (i == first ? L"" : L" ") + Quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  started.at = Now();
  return CreateProcessW(argv[first], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started.process) != 0;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = L"";
  GetWindowTextW(window, text, 256);
  return text;
}

struct WindowSearch {
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK MatchShown(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  if (!IsWindowVisible(window) || TextOf(window) != search.caption) return TRUE;
  search.found = window;
  return FALSE;
}

// The shown top-level window of that caption, or null: the program's, or that of the copy it
// started of itself (setup started without "-1" starts itself elevated and waits for it). The
// prefix is a fresh one, where no other program shows a window of that caption.
HWND FindShown(const wchar_t* caption) {
  WindowSearch search{caption, nullptr};
  EnumWindows(MatchShown, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether the window answers a message within the time limit; the time it took in `took`.
bool Answers(HWND window, double* took = nullptr) {
  DWORD_PTR result = 0;
  const double sent = Now();
  const bool answered =
      SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(kTimeLimit * 1000), &result) != 0;
  if (took != nullptr) *took = Now() - sent;
  return answered;
}

BOOL CALLBACK NoteUnpainted(HWND child, LPARAM parameter) {
  if (!IsWindowVisible(child) || !GetUpdateRect(child, nullptr, FALSE)) return TRUE;
  *reinterpret_cast<bool*>(parameter) = true;
  return FALSE;
}

bool NothingToPaint(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  bool pending = false;
  EnumChildWindows(window, NoteUnpainted, reinterpret_cast<LPARAM>(&pending));
  return !pending;
}

// Shown, answering and with nothing left to paint, twice in a row: a page being built between
// two looks is not taken for painted.
bool Painted(HWND window) {
  for (int look = 0; look < 2; ++look) {
    if (!IsWindowVisible(window) || !Answers(window) || !NothingToPaint(window)) return false;
  }
  return true;
}

// Waits for the program's window of that caption to be painted; null when the program ended or
// the time limit passed.
HWND WaitPainted(const Started& started, const wchar_t* caption) {
  const double deadline = Now() + kTimeLimit;
  while (Now() < deadline) {
    if (WaitForSingleObject(started.process.hProcess, 0) == WAIT_OBJECT_0) return nullptr;
    HWND window = FindShown(caption);
    if (window != nullptr && Painted(window)) return window;
    Sleep(1);
  }
  return nullptr;
}

// Ends the program, and the process that shows `window` when that is another one.
void EndProgram(const Started& started, HWND window = nullptr) {
  DWORD owner = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &owner);
  if (owner != 0 && owner != started.process.dwProcessId) {
    if (HANDLE shower = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, owner)) {
      TerminateProcess(shower, 0);
      WaitForSingleObject(shower, 10000);
      CloseHandle(shower);
    }
  }
  TerminateProcess(started.process.hProcess, 0);
  WaitForSingleObject(started.process.hProcess, 10000);
}

int FirstWindow(int argc, wchar_t** argv) {
  Started started;
  if (!Start(argc, argv, 3, started)) return Fail("cannot start the program");
  HWND window = WaitPainted(started, argv[2]);
  const double painted = Now();
  EndProgram(started, window);
  if (window == nullptr) return Fail("the program showed no painted window of that caption");
  std::printf("first-window %.4f\n", painted - started.at);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The wizard walk.

struct Button {
  HWND window;
  std::wstring caption;
  bool operator==(const Button& other) const { return window == other.window && caption == other.caption; }
  bool operator!=(const Button& other) const { return !(*this == other); }
};

BOOL CALLBACK NoteEnabledButton(HWND child, LPARAM parameter) {
  wchar_t name[32] = L"";
  GetClassNameW(child, name, 32);
  if (lstrcmpiW(name, L"Button") == 0 && IsWindowVisible(child) && IsWindowEnabled(child)) {
    reinterpret_cast<std::vector<Button>*>(parameter)->push_back({child, TextOf(child)});
  }
  return TRUE;
}

// The wizard's shown, enabled buttons. Each look at another program's windows is a request to
// the Wine server, which serves the install too: the walk looks at all of them only between pages.
std::vector<Button> EnabledButtons(HWND wizard) {
  std::vector<Button> buttons;
  EnumChildWindows(wizard, NoteEnabledButton, reinterpret_cast<LPARAM>(&buttons));
  return buttons;
}

HWND ButtonOf(HWND wizard, const wchar_t* caption) {
  for (const Button& button : EnabledButtons(wizard)) {
    if (button.caption == caption) return button.window;
  }
  return nullptr;
}

void PressEnter(HWND wizard) {
  SetForegroundWindow(wizard);
  INPUT keys[2]{};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_RETURN;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

// The page that follows: the buttons' captions differ from `before`, and it is painted.
bool WaitNextPage(HWND wizard, const std::vector<Button>& before, double deadline) {
  while (Now() < deadline && IsWindow(wizard)) {
    if (EnabledButtons(wizard) != before && Painted(wizard)) return true;
    Sleep(1);
  }
  return false;
}

int Walk(int argc, wchar_t** argv) {
  Started started;
  if (!Start(argc, argv, 3, started)) return Fail("cannot start setup");
  const double deadline = Now() + kTimeLimit;
  HWND wizard = WaitPainted(started, argv[2]);
  if (wizard == nullptr) return Fail("setup showed no painted wizard of that caption");
  // Enter on every page before the ready page.
  while (ButtonOf(wizard, kInstallButton) == nullptr) {
    if (ButtonOf(wizard, kFinishButton) != nullptr) return Fail("the wizard reached the finish page without a ready page");
    const std::vector<Button> before = EnabledButtons(wizard);
    PressEnter(wizard);
    if (!WaitNextPage(wizard, before, deadline)) {
      EndProgram(started);
      return Fail("the wizard did not go on to the next page");
    }
  }
  // The finish page's "完成(&F)" is the ready page's Cancel button with another caption.
  HWND cancel = ButtonOf(wizard, kCancelButton);
  if (cancel == nullptr) return Fail("the ready page has no Cancel button");
  const double pressed = Now();
  PressEnter(wizard);
  int answers = 0;
  double slowest = 0;
  double slowestAt = 0;  // when the slowest answer was asked for, from the press
  double finished = 0;
  while (Now() < deadline) {
    double took = 0;
    const double asked = Now();
    if (!Answers(wizard, &took)) break;
    ++answers;
    if (took > slowest) {
      slowest = took;
      slowestAt = asked - pressed;
    }
    if (TextOf(cancel) == kFinishButton && IsWindowEnabled(cancel) && Painted(wizard)) {
      finished = Now();
      break;
    }
    if (WaitForSingleObject(started.process.hProcess, 20) == WAIT_OBJECT_0) break;
  }
  if (finished == 0) {
    EndProgram(started);
    return Fail("the wizard did not reach the finish page");
  }
  PressEnter(wizard);
  DWORD exitCode = 1;
  if (WaitForSingleObject(started.process.hProcess, static_cast<DWORD>(kTimeLimit * 1000)) != WAIT_OBJECT_0) {
    EndProgram(started);
    return Fail("setup did not end after the finish page");
  }
  GetExitCodeProcess(started.process.hProcess, &exitCode);
  std::printf("press-to-finish %.4f\nanswers %d\nslowest-answer %.4f\nslowest-at %.4f\nexit %lu\n",
              finished - pressed, answers, slowest, slowestAt, exitCode);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"window" && argc == 2) return ShowPlainWindow();
  if (mode == L"first-window" && argc >= 4) return FirstWindow(argc, argv);
  if (mode == L"walk" && argc >= 4) return Walk(argc, argv);
  std::fprintf(stderr,
               "usage: ui-timer window | first-window CAPTION PROGRAM [ARGS...] | walk CAPTION PROGRAM [ARGS...]\n");
  return 2;
}
