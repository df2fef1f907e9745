// serverconfig reads aa.dll beside itself, a file anyone who may write that folder can change, and
// builds the connection string of its connection test from the four values. For any content:
//   - the values read back unchanged once written (read, write, read gives the same four);
//   - the connection string holds exactly its six attributes, each value as read: no value can
//     end its attribute early and add or change another one.
// A crash, a leak or any exception is a finding too.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serverconfig/ConnectionString.h"
#include "serverconfig/SettingsFile.h"

namespace {

using Attribute = std::pair<std::string, std::string>;

// Reads "Key=Value;Key=Value" the way an OLE DB provider does for these keys: a value in double or
// single quotes runs to its closing quote, a doubled quote standing for one; any other value runs
// to the next ';'. Returns false for text that does not read so.
bool ReadConnectionString(std::string_view text, std::vector<Attribute>& attributes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) return false;
    Attribute attribute{std::string(text.substr(at, equals - at)), std::string()};
    at = equals + 1;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
      const char quote = text[at++];
      for (;;) {
        if (at >= text.size()) return false;
        if (text[at] == quote) {
          if (at + 1 < text.size() && text[at + 1] == quote) {
            attribute.second += quote;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        attribute.second += text[at++];
      }
      if (at < text.size() && text[at] != ';') return false;
    } else {
      const std::size_t end = std::min(text.find(';', at), text.size());
      attribute.second = std::string(text.substr(at, end - at));
      at = end;
    }
    attributes.push_back(std::move(attribute));
    if (at < text.size()) ++at;  // the ';'
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace serverconfig;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const ServerSettings read = ParseSettingsFile(content);
  if (!(ParseSettingsFile(FormatSettingsFile(read)) == read)) std::abort();

  // Any value, blanks at either end included: the window trims what it tests, but the quoting
  // must not depend on that.
  std::vector<Attribute> attributes;
  if (!ReadConnectionString(BuildConnectionString(read), attributes)) std::abort();
  const std::vector<Attribute> expected{{"Provider", "SQLOLEDB.1"},         {"Password", read.password},
                                        {"Persist Security Info", "True"},  {"User ID", read.login},
                                        {"Initial Catalog", read.database}, {"Data Source", read.server}};
  if (attributes != expected) std::abort();
  return 0;
}
