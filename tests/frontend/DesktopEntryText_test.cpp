#include "frontend/DesktopEntryText.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopExecProgram, QuotesAndEscapesReservedCharacters) {
  const struct {
    const char* path;
    const char* value;
  } cases[] = {
      {"/usr/bin/tamborix", "/usr/bin/tamborix"},
      {"/opt/My Apps/tamborix", R"("/opt/My Apps/tamborix")"},
      {"/opt/a$b/tamborix", R"("/opt/a\\$b/tamborix")"},
      {"/opt/a\"b/tamborix", R"("/opt/a\\"b/tamborix")"},
      {"/opt/a`b/tamborix", R"("/opt/a\\`b/tamborix")"},
      {"/opt/a\\b/tamborix", R"("/opt/a\\\\b/tamborix")"},
      {"/opt/100%/tamborix", "/opt/100%%/tamborix"},
      {"/opt/it's 100%/tamborix", R"("/opt/it's 100%%/tamborix")"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecProgram(c.path), c.value) << c.path;
}

}  // namespace
