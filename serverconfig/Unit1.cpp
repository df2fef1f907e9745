#include "serverconfig/Unit1.h"

#include "serverconfig/ConnectionString.h"
#include "serverconfig/Controls.h"
#include "serverconfig/FileAccess.h"
#include "win32/GbkWide.h"

#include <stdexcept>

namespace serverconfig {
namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
constexpr int kFormWidth = 270;
constexpr int kFormHeight = 217;

constexpr int kTestButtonId = 101;
constexpr int kSaveButtonId = 102;
constexpr int kExitButtonId = 103;

// Texts in GBK.
constexpr char kFormCaption[] = "Korvel\xC8\xED\xBC\xFE\xB7\xFE\xCE\xF1\xC6\xF7\xC9\xE8\xD6\xC3";  // Korvel软件服务器设置
constexpr char kSimSun[] = "\xCB\xCE\xCC\xE5";                                                   // 宋体
constexpr char kServerLabel[] = "\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xFB\xA3\xBA";                      // 服务器名：
constexpr char kDatabaseLabel[] = "\xCA\xFD\xBE\xDD\xBF\xE2\xC3\xFB\xA3\xBA";                    // 数据库名：
constexpr char kLoginLabel[] = "\xB5\xC7\xC2\xBD\xD3\xC3\xBB\xA7\xA3\xBA";                       // 登陆用户：
constexpr char kPasswordLabel[] = "\xB5\xC7\xC2\xBD\xC3\xDC\xC2\xEB\xA3\xBA";                    // 登陆密码：
constexpr char kTestCaption[] = "\xB2\xE2 \xCA\xD4";                                             // 测 试
constexpr char kSaveCaption[] = "\xB1\xA3 \xB4\xE6";                                             // 保 存
constexpr char kExitCaption[] = "\xCD\xCB \xB3\xF6";                                             // 退 出
constexpr char kTesting[] = "\xC1\xAC\xBD\xD3\xB2\xE2\xCA\xD4\xD6\xD0...";                       // 连接测试中...
constexpr char kSaved[] = "\xB1\xA3\xB4\xE6\xCD\xEA\xB1\xCF\xA1\xA3";                            // 保存完毕。
constexpr char kSaveFailed[] = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC\xA1\xA3";                       // 保存失败。
// \r\n\r\n没有权限写入“   ...   ”：这个文件夹只允许管理员更改。请右键单击本程序，选择“以管理员身份运行”，然后再保存。
constexpr char kNoWriteRightBefore[] =
    "\r\n\r\n\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xD0\xB4\xC8\xEB\xA1\xB0";
constexpr char kNoWriteRightAfter[] =
    "\xA1\xB1\xA3\xBA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xBB\xD4\xCA\xD0\xED\xB9\xDC\xC0\xED"
    "\xD4\xB1\xB8\xFC\xB8\xC4\xA1\xA3\xC7\xEB\xD3\xD2\xBC\xFC\xB5\xA5\xBB\xF7\xB1\xBE\xB3\xCC\xD0\xF2"
    "\xA3\xAC\xD1\xA1\xD4\xF1\xA1\xB0\xD2\xD4\xB9\xDC\xC0\xED\xD4\xB1\xC9\xED\xB7\xDD\xD4\xCB\xD0\xD0"
    "\xA1\xB1\xA3\xAC\xC8\xBB\xBA\xF3\xD4\xD9\xB1\xA3\xB4\xE6\xA1\xA3";
constexpr char kConnected[] = "\xC1\xAC\xBD\xD3\xB3\xC9\xB9\xA6\xA1\xA3";                        // 连接成功。
constexpr char kConnectFailedBefore[] = "\xC1\xAC\xBD\xD3[";                                     // 连接[
// ]失败，请重新设置服务器，用户名和密码！
constexpr char kConnectFailedAfter[] =
    "]\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xC9\xE8\xD6\xC3\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xD3\xC3"
    "\xBB\xA7\xC3\xFB\xBA\xCD\xC3\xDC\xC2\xEB\xA3\xA1";
constexpr char kReadFailedBefore[] = "\xB6\xC1\xC8\xA1\xC9\xE8\xD6\xC3\xCE\xC4\xBC\xFE[";        // 读取设置文件[
constexpr char kReadFailedAfter[] = "]\xCA\xA7\xB0\xDC\xA1\xA3";                                  // ]失败。
constexpr char kUnexpectedError[] = "\xB2\xD9\xD7\xF7\xCA\xA7\xB0\xDC\xA3\xBA";                   // 操作失败：
constexpr char kNoteCaption[] = "\xCC\xE1\xCA\xBE";                                              // 提示
constexpr char kErrorCaption[] = "\xB4\xED\xCE\xF3";                                             // 错误
constexpr char kWarningCaption[] = "\xBE\xAF\xB8\xE6";                                           // 警告

constexpr char kSettingsFile[] = "aa.dll";

void RegisterFormClass(WNDPROC procedure) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(module, kFormClass, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = module;
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kFormClass;
  if (!RegisterClassExW(&windowClass)) {
    const DWORD error = GetLastError();
    throw std::runtime_error("RegisterClassExW failed (Windows error " + std::to_string(error) + ")");
  }
}

}  // namespace

TForm1::TForm1(std::wstring programFolder)
    : FProgramFolder(std::move(programFolder)),
      FFormFont(CreateFormFont("MS Sans Serif", -11, false)),
      FEditFont(CreateFormFont(kSimSun, -13, false)),
      FPanelFont(CreateFormFont(kSimSun, -12, true)) {
  RegisterFormClass(&TForm1::WindowProc);
  HWND window = CreateWindowExW(0, kFormClass, wintext::ToWide(kFormCaption).c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, kFormWidth, kFormHeight, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (!window) {
    const DWORD error = GetLastError();
    throw std::runtime_error("CreateWindowExW failed (Windows error " + std::to_string(error) + ")");
  }
  FWindow.Reset(window);
  try {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFormFont.Get()), FALSE);
    CreateControls();
  } catch (...) {
    // No destructor runs for this object: the window must not call back into it while it goes.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    throw;
  }
}

TForm1::~TForm1() {
  // Destroyed from here, the window must neither call back into this object nor end the program.
  if (FWindow) SetWindowLongPtrW(FWindow.Get(), GWLP_USERDATA, 0);
}

void TForm1::CreateControls() {
  HWND form = FWindow.Get();
  HFONT edit = FEditFont.Get();
  Image1 = CreateServerPicture(form, 6, 12);
  Label1 = CreateLabel(form, kServerLabel, 48, 20, edit);
  e_server = CreateEdit(form, "127.0.0.1,8829", Bounds{112, 16, 121, 21}, edit, false);
  Label2 = CreateLabel(form, kDatabaseLabel, 48, 52, edit);
  e_database = CreateEdit(form, "velmo", Bounds{112, 48, 121, 21}, edit, false);
  Label3 = CreateLabel(form, kLoginLabel, 48, 84, edit);
  e_user = CreateEdit(form, "sa", Bounds{112, 80, 121, 21}, edit, false);
  Label4 = CreateLabel(form, kPasswordLabel, 48, 116, edit);
  e_pass = CreateEdit(form, "", Bounds{112, 112, 121, 21}, edit, true);
  Bevel1 = CreateBottomLine(form, Bounds{16, 136, 241, 9});
  BitBtn1 = CreateButton(form, kTestCaption, Bounds{16, 152, 75, 25}, FFormFont.Get(), kTestButtonId);
  BitBtn2 = CreateButton(form, kSaveCaption, Bounds{96, 152, 75, 25}, FFormFont.Get(), kSaveButtonId);
  BitBtn3 = CreateButton(form, kExitCaption, Bounds{176, 152, 75, 25}, FFormFont.Get(), kExitButtonId);

  constexpr Bounds kPanel{50, 54, 191, 43};
  Panel1 = CreatePanel(form, kPanel);
  Image2 = CreateServerPicture(Panel1, 8, 6);
  Label5 = CreateLabel(Panel1, kTesting, 48, 0, FPanelFont.Get());
  // Centred beside the picture.
  RECT label{};
  GetWindowRect(Label5, &label);
  const int labelHeight = label.bottom - label.top;
  SetWindowPos(Label5, nullptr, 48, (kPanel.height - labelHeight) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void TForm1::Show(int showCommand) {
  FormShow();
  if (!FWindow) return;
  RECT workArea{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  SetWindowPos(FWindow.Get(), nullptr, workArea.left + (workArea.right - workArea.left - kFormWidth) / 2,
               workArea.top + (workArea.bottom - workArea.top - kFormHeight) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(FWindow.Get(), showCommand);
  UpdateWindow(FWindow.Get());
}

void TForm1::FormShow() {
  SettingsFileName = FProgramFolder + wintext::ToWide(kSettingsFile);
  ShowWindow(Panel1, SW_HIDE);
  ADOConnection1.Close();
  ADOConnection1.SetCommandTimeout(30);
  ADOConnection1.SetConnectionTimeout(15);
  ADOConnection1.SetConnectionString("");

  const FileContent file = ReadWholeFile(SettingsFileName);
  switch (file.status) {
    case ReadStatus::Read:
      SetEditTexts(ParseSettingsFile(file.content));
      break;
    case ReadStatus::Missing: {
      // The boxes show what the new file holds, so that saving it again keeps the default password.
      const ServerSettings defaults = DefaultSettings();
      SaveSettings(defaults);
      SetEditTexts(defaults);
      break;
    }
    case ReadStatus::Unreadable:
      // Not replaced: the application may still be able to read it. The boxes keep their built-in texts.
      ShowMessage(kReadFailedBefore + wintext::ToGbk(SettingsFileName) + kReadFailedAfter, kErrorCaption, MB_ICONERROR);
      break;
  }
}

void TForm1::BitBtn1Click() {
  // The test blocks this thread, so the panel is drawn now or never.
  SetWindowPos(Panel1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  RedrawWindow(Panel1, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);

  ServerSettings values = EditTexts();
  for (std::string* value : {&values.server, &values.database, &values.login, &values.password}) {
    *value = TrimBlanks(*value);
  }
  ADOConnection1.SetConnectionString(BuildConnectionString(values));

  bool connected = false;
  try {
    ADOConnection1.Open();
    connected = true;
  } catch (const std::exception&) {
    // Whatever the reason (no provider, unknown server, wrong login, timeout), the user gets the
    // same advice.
  }
  ShowWindow(Panel1, SW_HIDE);
  if (connected) {
    ShowMessage(kConnected, kNoteCaption, MB_ICONINFORMATION);
  } else {
    ShowMessage(kConnectFailedBefore + values.server + kConnectFailedAfter, kWarningCaption, MB_ICONWARNING);
  }
  ADOConnection1.Close();
}

void TForm1::BitBtn2Click() {
  SaveSettings(EditTexts());
}

void TForm1::BitBtn3Click() {
  if (FWindow) SendMessageW(FWindow.Get(), WM_CLOSE, 0, 0);
}

void TForm1::SaveSettings(const ServerSettings& settings) {
  const unsigned long error = WriteWholeFile(SettingsFileName, FormatSettingsFile(settings));
  if (error == ERROR_SUCCESS) {
    ShowMessage(kSaved, kNoteCaption, MB_ICONINFORMATION);
  } else if (error == ERROR_ACCESS_DENIED) {
    // Installed the way programs are, in a folder only administrators may change.
    ShowMessage(kSaveFailed + std::string(kNoWriteRightBefore) + wintext::ToGbk(SettingsFileName) + kNoWriteRightAfter,
                kErrorCaption, MB_ICONERROR);
  } else {
    ShowMessage(kSaveFailed, kErrorCaption, MB_ICONERROR);
  }
}

ServerSettings TForm1::EditTexts() const {
  return ServerSettings{WindowText(e_server), WindowText(e_database), WindowText(e_user), WindowText(e_pass)};
}

void TForm1::SetEditTexts(const ServerSettings& settings) {
  SetWindowTextGbk(e_server, settings.server);
  SetWindowTextGbk(e_database, settings.database);
  SetWindowTextGbk(e_user, settings.login);
  SetWindowTextGbk(e_pass, settings.password);
}

void TForm1::ShowMessage(std::string text, std::string caption, unsigned icon) {
  if (MessageSink) {
    MessageSink(FormMessage{std::move(text), std::move(caption), icon});
    return;
  }
  MessageBoxW(FWindow.Get(), wintext::ToWide(text).c_str(), wintext::ToWide(caption).c_str(), MB_OK | icon);
}

void TForm1::ReportUnexpectedError(const char* detail) noexcept {
  try {
    ShowMessage(kUnexpectedError + std::string(detail), kErrorCaption, MB_ICONERROR);
  } catch (...) {
    // Nothing is left to tell the user with.
  }
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  // No exception may cross into Windows.
  try {
    return form->HandleMessage(window, message, wParam, lParam);
  } catch (const std::exception& error) {
    form->ReportUnexpectedError(error.what());
  } catch (...) {
    form->ReportUnexpectedError("unknown error");
  }
  return 0;
}

LRESULT TForm1::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
          case kTestButtonId: BitBtn1Click(); return 0;
          case kSaveButtonId: BitBtn2Click(); return 0;
          case kExitButtonId: BitBtn3Click(); return 0;
          default: break;
        }
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // Closed by the user or by BitBtn3: the handle is gone, and so are the controls.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      (void)FWindow.Release();
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace serverconfig
