// What the run log says of a package's web addresses: the host at most. Chinese literals are GBK.
#include "settings/LogText.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressForLog, KeepsTheHostAndNothingThatMayHoldASecret) {
  struct Case {
    std::string address, expected;
  } cases[] = {
      {"http://shop.example.com/welcome?licence=SECRET", "shop.example.com"},
      {"https://user:password@example.com:8443/a#SECRET", "example.com"},
      {"HTTP://Example.COM", "Example.COM"},
      {"www.example.com/?licence=SECRET", "www.example.com"},
      {"example.com?licence=SECRET", "example.com"},
      {"mailto:sales@example.com?subject=SECRET", "example.com"},
      {"http://[::1]:8080/SECRET", "[::1]"},
      {"http://", ""},
      {"?licence=SECRET", ""},
      {"", ""},
      // A host in Chinese whose characters end in "@" (0x40) and "\\" (0x5C) is kept whole.
      {"http://\x81\x40\x95\x5C.cn/SECRET", "\x81\x40\x95\x5C.cn"},
      // Files are named as the log names every file.
      {"C:\\Program Files\\App\\readme.htm", "C:\\Program Files\\App\\readme.htm"},
      {"\\\\server\\share\\start.htm", "\\\\server\\share\\start.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressForLog(c.address), c.expected) << c.address;
}

}  // namespace
