#include <gtest/gtest.h>

#include "core/app_state.h"
#include "support/scripted.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
const std::string kNoNetLine =
    "  F1-Help  ALT_X-Quick Exit             No Net-*.*           Dbf-*.DBF          ";
}

TEST(Startup, DrawsDesktopStatusLineAndFileMenuThenBanner) {
  Scripted s;
  EXPECT_EQ(s.run_program(), -1);  // stops at the banner's wait for a key
  EXPECT_EQ(s.backend.console, "\nplease wait...");
  EXPECT_EQ(row_text(24), kNoNetLine);
  EXPECT_TRUE(attr_run(0, 24, 80, 0x70));
  // The desktop fills what nothing else covers.
  EXPECT_EQ(attr_at(0, 12), 0x1F);
  EXPECT_EQ(text_at(0, 12, 1), " ");
  // The File pull-down hangs from column 5, row 2, its title centred.
  EXPECT_EQ(text_at(5, 2, 12), "\xDA\xC4 File \xC4\xBF  ");
  // The banner sits over it, its top frame on row 7.
  int col, row;
  ASSERT_TRUE(find_text("Brevilon v1.1, an AI Neural Network Simulation Program", &col, &row));
  EXPECT_EQ(row, 9);
  EXPECT_EQ(cell_char(col - 3, 7), 0xC9);
  EXPECT_EQ(Win_Avail, 3);  // the bar, the File pull-down and the banner
}

TEST(Startup, QRemovesBannerAndQuitsWithExitBanner) {
  Scripted s;
  s.type("q");
  EXPECT_EQ(s.run_program(), 0);
  EXPECT_NE(s.backend.console.find("\nBrevilon..."), std::string::npos);
  EXPECT_NE(s.backend.console.find("Version 1.1"), std::string::npos);
  EXPECT_EQ(attr_at(40, 12), 0x07);
}

TEST(Startup, AltXQuitsFromAnyKeyRequest) {
  Scripted s;
  s.keys({key::Down, key::AltX});
  EXPECT_EQ(s.run_program(), 0);
}

TEST(Startup, WrongVideoModeEndsWithStatusOne) {
  Scripted s;
  s.backend.mode = 0;
  EXPECT_EQ(s.run_program(), 1);
  EXPECT_EQ(s.backend.console, "\nplease wait...video must be in 80 column text mode");
}
