// ostrel - where the add-ons installed with the host live.
#pragma once

#include <string>

// The directory ostrel loads its add-ons from when none is named: the path
// the build gives (OSTREL_ADD_ONS_FROM_BIN, lib/ostrel/add-ons once
// installed) from the directory of the running executable, which the build
// tree mirrors. Normalised, so that error lines name it plainly.
std::string InstalledAddOnDirectory();
