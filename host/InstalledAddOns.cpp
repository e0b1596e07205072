// ostrel - where the add-ons installed with the host live.
#include "InstalledAddOns.h"

#include <filesystem>
#include <limits.h>
#include <unistd.h>

std::string InstalledAddOnDirectory() {
  char self[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  // The link names the executable with every symbolic link resolved, so
  // ".." in the relative path leads where it says.
  std::filesystem::path executable =
      n > 0 ? std::filesystem::path(std::string(self, std::size_t(n))) : "ostrel";
  return (executable.parent_path() / OSTREL_ADD_ONS_FROM_BIN).lexically_normal().string();
}
