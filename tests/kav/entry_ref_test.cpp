// Tests - the file reference: its leaf name.
#include "entry_ref.h"

#include <gtest/gtest.h>

namespace {

// LeafName() must give what follows the last slash, the whole path when there is no slash, and an
// empty string for a null path or one ending in a slash, whichever string type built the
// reference.
TEST(entry_ref, LeafNameIsThePartAfterTheLastSlash) {
  const struct {
    const char* path;
    const char* leaf;
  } cases[] = {
      {"/data/models/cube.ply", "cube.ply"},
      {"models/cube.ply", "cube.ply"},
      {"./cube.ply", "cube.ply"},
      {"cube.ply", "cube.ply"},
      {"/cube.ply", "cube.ply"},
      {"models/", ""},
      {"/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(entry_ref(c.path).LeafName(), c.leaf);
    EXPECT_STREQ(entry_ref(std::string(c.path)).LeafName(), c.leaf);
  }
  EXPECT_STREQ(entry_ref(static_cast<const char*>(nullptr)).LeafName(), "");
}

}  // namespace
