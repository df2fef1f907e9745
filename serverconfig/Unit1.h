#pragma once
// The server settings window TForm1: four edit boxes for the SQL Server address, database, login
// and password, a connection test, and saving the values scrambled in aa.dll beside the program.
//
// Controls keep their designer names and sit at their design places (client pixels). Everything
// runs on the thread that created the form; the connection test blocks it until ADO answers.

#include "serverconfig/AdoConnection.h"
#include "serverconfig/SettingsFile.h"
#include "win32/Handles.h"
#include "win32/GdiObjects.h"

#include <functional>
#include <string>

namespace serverconfig {

// A message for the user: GBK text and caption, and MB_ICONINFORMATION, MB_ICONWARNING or
// MB_ICONERROR.
struct FormMessage {
  std::string text;
  std::string caption;
  unsigned icon;
};

class TForm1 {
 public:
  // Creates the window, hidden, with all its controls. programFolder (with trailing backslash) is
  // where aa.dll lives. Throws std::runtime_error when a window or font cannot be created.
  explicit TForm1(std::wstring programFolder);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1();

  // Runs FormShow, then shows the window in the middle of the screen.
  void Show(int showCommand);
  HWND Handle() const { return FWindow.Get(); }
  // False once the window has been closed (BitBtn3 or the close box), which also posts WM_QUIT.
  bool IsOpen() const { return FWindow.Valid(); }

  // Loads aa.dll into the edit boxes; writes the defaults when it does not exist.
  void FormShow();
  // Tests a connection with the four values, blanks trimmed.
  void BitBtn1Click();
  // Saves the four values as typed.
  void BitBtn2Click();
  // Closes the window, which ends the program.
  void BitBtn3Click();

  // Receives every message for the user instead of a modal message box, when set.
  std::function<void(const FormMessage&)> MessageSink;

  std::wstring SettingsFileName;

  // Child windows, destroyed with the form's window.
  HWND Image1 = nullptr;
  HWND Label1 = nullptr;
  HWND e_server = nullptr;
  HWND Label2 = nullptr;
  HWND e_database = nullptr;
  HWND Label3 = nullptr;
  HWND e_user = nullptr;
  HWND Label4 = nullptr;
  HWND e_pass = nullptr;
  HWND Bevel1 = nullptr;
  HWND BitBtn1 = nullptr;
  HWND BitBtn2 = nullptr;
  HWND BitBtn3 = nullptr;
  HWND Panel1 = nullptr;
  HWND Image2 = nullptr;
  HWND Label5 = nullptr;

  AdoConnection ADOConnection1;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void ShowMessage(std::string text, std::string caption, unsigned icon);
  void ReportUnexpectedError(const char* detail) noexcept;
  ServerSettings EditTexts() const;
  void SetEditTexts(const ServerSettings& settings);
  void SaveSettings(const ServerSettings& settings);

  std::wstring FProgramFolder;
  UniqueFont FFormFont;
  UniqueFont FEditFont;
  UniqueFont FPanelFont;
  UniqueWindow FWindow;  // last, so the window goes before the fonts its controls use
};

}  // namespace serverconfig
