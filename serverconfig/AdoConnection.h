#pragma once
// The database connection of the connection test (ADOConnection1): an ADO Connection object
// ("ADODB.Connection") driven through IDispatch, so nothing but the system's ADO is needed.
//
// The settings are kept here and handed to a new ADO object on every Open; the object lives only
// while the connection is open. Needs a COM apartment on the calling thread.

#include "win32/Handles.h"
#include "win32/ComObjects.h"

#include <stdexcept>
#include <string>

namespace serverconfig {

// A failure of ADO or of COM; what() gives the step, the HRESULT and ADO's own description.
class AdoError : public std::runtime_error {
 public:
  AdoError(const std::string& message, long result) : std::runtime_error(message), FResult(result) {}
  long Result() const { return FResult; }

 private:
  long FResult;
};

class AdoConnection {
 public:
  AdoConnection() = default;
  AdoConnection(const AdoConnection&) = delete;
  AdoConnection& operator=(const AdoConnection&) = delete;
  ~AdoConnection() { Close(); }

  // GBK text; used by the next Open.
  void SetConnectionString(std::string text) { FConnectionString = std::move(text); }
  const std::string& ConnectionString() const { return FConnectionString; }

  // Seconds ADO waits for the connection to open and for a command to finish.
  void SetConnectionTimeout(long seconds) { FConnectionTimeout = seconds; }
  void SetCommandTimeout(long seconds) { FCommandTimeout = seconds; }
  long ConnectionTimeout() const { return FConnectionTimeout; }
  long CommandTimeout() const { return FCommandTimeout; }

  // Creates the ADO object, gives it the connection string and the two timeouts, and opens it;
  // blocks until the provider answers or the connection timeout passes. Throws AdoError when ADO
  // cannot be created or the connection cannot be opened; the connection is then closed.
  void Open();

  // Closes an open connection and releases the ADO object; does nothing when not connected.
  // Never throws.
  void Close() noexcept;

  bool Connected() const { return FConnected; }

 private:
  std::string FConnectionString;
  long FConnectionTimeout = 15;
  long FCommandTimeout = 30;
  ComPtr<IDispatch> FConnection;
  bool FConnected = false;
};

}  // namespace serverconfig
