#include "serverconfig/AdoConnection.h"

#include "win32/GbkWide.h"

#include <cstdio>
#include <vector>

namespace serverconfig {
namespace {

// EXCEPINFO whose strings are freed when it ends.
struct ExceptionInfo {
  EXCEPINFO info{};
  ExceptionInfo() = default;
  ExceptionInfo(const ExceptionInfo&) = delete;
  ExceptionInfo& operator=(const ExceptionInfo&) = delete;
  ~ExceptionInfo() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

[[noreturn]] void Fail(const std::string& step, HRESULT result, const ExceptionInfo* exception = nullptr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string message = step + " failed (" + code + ")";
  if (exception && exception->info.bstrDescription) {
    message += ": " + wintext::ToGbk(std::wstring_view(exception->info.bstrDescription,
                                              SysStringLen(exception->info.bstrDescription)));
  }
  throw AdoError(message, static_cast<long>(result));
}

DISPID MemberId(IDispatch* object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  const HRESULT result = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(result)) Fail("ADO member " + wintext::ToGbk(name), result);
  return id;
}

// Invokes a method or property put. arguments are in the order of the member's declaration.
void Invoke(IDispatch* object, const wchar_t* name, WORD kind, std::vector<Variant>& arguments) {
  const DISPID id = MemberId(object, name);
  // IDispatch takes the arguments last first.
  std::vector<VARIANT> reversed;
  reversed.reserve(arguments.size());
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) reversed.push_back(it->Value());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{};
  parameters.rgvarg = reversed.empty() ? nullptr : reversed.data();
  parameters.cArgs = static_cast<UINT>(reversed.size());
  if (kind == DISPATCH_PROPERTYPUT) {
    parameters.rgdispidNamedArgs = &putId;
    parameters.cNamedArgs = 1;
  }
  ExceptionInfo exception;
  Variant returned;
  UINT badArgument = 0;
  const HRESULT result = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                                        kind == DISPATCH_PROPERTYPUT ? nullptr : returned.Get(), &exception.info,
                                        &badArgument);
  if (FAILED(result)) Fail("ADO " + wintext::ToGbk(name), result, result == DISP_E_EXCEPTION ? &exception : nullptr);
}

void Put(IDispatch* object, const wchar_t* name, Variant value) {
  std::vector<Variant> arguments;
  arguments.push_back(std::move(value));
  Invoke(object, name, DISPATCH_PROPERTYPUT, arguments);
}

}  // namespace

void AdoConnection::Open() {
  Close();
  CLSID classId{};
  HRESULT result = CLSIDFromProgID(L"ADODB.Connection", &classId);
  if (FAILED(result)) Fail("Finding ADODB.Connection", result);
  ComPtr<IDispatch> connection;
  result = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(connection.Receive()));
  if (FAILED(result)) Fail("Creating ADODB.Connection", result);

  Put(connection.Get(), L"ConnectionString", Variant::FromString(wintext::ToWide(FConnectionString)));
  Put(connection.Get(), L"ConnectionTimeout", Variant::FromLong(FConnectionTimeout));
  Put(connection.Get(), L"CommandTimeout", Variant::FromLong(FCommandTimeout));

  // Open(ConnectionString, UserID, Password, Options): empty texts mean "use the properties",
  // -1 is adOptionUnspecified.
  std::vector<Variant> arguments;
  arguments.push_back(Variant::FromString(L""));
  arguments.push_back(Variant::FromString(L""));
  arguments.push_back(Variant::FromString(L""));
  arguments.push_back(Variant::FromLong(-1));
  Invoke(connection.Get(), L"Open", DISPATCH_METHOD, arguments);

  FConnection = std::move(connection);
  FConnected = true;
}

void AdoConnection::Close() noexcept {
  if (FConnected && FConnection) {
    try {
      std::vector<Variant> none;
      Invoke(FConnection.Get(), L"Close", DISPATCH_METHOD, none);
    } catch (...) {
      // The object is released below whatever Close said; there is nothing else to undo.
    }
  }
  FConnected = false;
  FConnection.Reset();
}

}  // namespace serverconfig
