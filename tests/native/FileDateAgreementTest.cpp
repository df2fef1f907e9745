// pkgtool warns about a file date exactly when the installer would leave it unset: both sides
// must agree on what the installer's DOS form can hold.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FileDate.h"
#include "settings/InstallPaths.h"

TEST(FileDateAgreement, PkgtoolWarnsExactlyWhereTheInstallerSkipsTheDate) {
  const double cases[] = {
      29220.9999999,  // just before 1980
      29221.0,        // 1980-01-01 00:00
      45000.5,
      75971.0,             // 2107-12-31
      75971.99998842,      // 2107-12-31 23:59:59
      75971.9999999999,    // rounds to 2108-01-01
      75972.0,             // 2108-01-01
      76000.5,
      -1.0,
      0.0,
      1e300,
      -1e300,
      std::numeric_limits<double>::infinity(),
      std::nan(""),
  };
  for (double day : cases) {
    TDosDateTime dos;
    EXPECT_EQ(pkgtool::InstallerCanSetFileDate(day), ToDosDateTime(day, dos)) << day;
  }
}
