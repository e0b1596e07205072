// ostrel - what the host does with its options: load add-ons, then list them, identify or read files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ExitStatus.h"
#include "PlyWriter.h"
#include "SceneRenderer.h"
#include "ViewChoices.h"

// A file a run writes besides standard output, and the option that names it.
struct HostOutput {
  const char* option;  // "--obj"
  std::string path;
};

struct HostOptions {
  std::vector<std::string> files;
  std::vector<std::string> addOns;  // add-ons to load instead of the installed ones
  bool listAddOns = false;
  bool identify = false;
  bool quiet = false;
  bool json = false;     // the JSON report on standard output in place of the echo and summary
  unsigned threads = 0;  // the reader's decoding threads; 0: one per processor the process may use
  std::string objPath;  // where to write the object "main"; empty for no OBJ
  std::string pngPath;  // where to write the scene's image; empty for no image
  std::string plyPath;  // where to write the object "main" as PLY; empty for no PLY
  std::string htmlPath;  // where to write the scene's interactive page; empty for no page
  PlyFormat plyFormat = PLY_FORMAT_BINARY_LITTLE_ENDIAN;
  // The image: --size, --view (azimuth and elevation), --flat and --winding.
  RenderSettings render;
  // Both the image and the page: --up, --colour-by, --colour-range; the
  // page alone: --html-all.
  ViewChoices view;

  // The outputs the run is asked to write, those of the options given. The
  // one list of the output options: the checks made before anything is read
  // (one FILE only, not an input, can be created) go through it.
  std::vector<HostOutput> Outputs() const {
    std::vector<HostOutput> outputs;
    for (HostOutput output : {HostOutput{"--obj", objPath}, HostOutput{"--ply", plyPath}, HostOutput{"--png", pngPath},
                               HostOutput{"--html", htmlPath}})
      if (!output.path.empty()) outputs.push_back(std::move(output));
    return outputs;
  }
};

// Runs the host. Standard output carries the reader's output stream alone
// (or the add-on list, or the identify answers); errors go to standard
// error, one line each, with the file and the reason. Returns an exit status.
int RunHost(const HostOptions& options);
