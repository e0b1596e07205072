// Parser framework - a parser add-on loaded from its shared object: its identity and its parser entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KAVaddOn.h"

// One loaded add-on (see KAVaddOn.h for what it exports). A host loads each
// add-on once and asks it for a new parser per input.
class KAVaddOnImage {
public:
  // Loads the shared object at `path` and looks up its two symbols. A path
  // without a '/' names a file in the working directory, never one on the
  // library path. Null, with the reason in `error`, when it cannot be loaded
  // or is no parser add-on.
  static std::unique_ptr<KAVaddOnImage> Load(const std::string& path, std::string& error);
  // The shared objects (*.so) in a directory, as paths in it, sorted by name.
  // Empty, with the reason in `error`, when the directory cannot be read.
  static std::vector<std::string> FilesIn(const std::string& directory, std::string& error);

  // Unloads the shared object: every parser it made must be gone by then.
  // What the parsers handed over (a scene) is of the libraries' types and
  // may outlive it.
  ~KAVaddOnImage();
  KAVaddOnImage(const KAVaddOnImage&) = delete;
  KAVaddOnImage& operator=(const KAVaddOnImage&) = delete;

  // The path it was loaded from, as given to Load.
  const std::string& Path() const { return path; }
  const KAVaddOnIdentity& Identity() const { return *identity; }
  // A new parser, ready for SetInput, writing to `output` (null: a stream of
  // its own on stdout) and reporting to `appli` (may be null). The caller
  // owns it and deletes it through KAVparser; null when the add-on cannot
  // make one.
  KAVparser* NewParser(KAVtextBufferedOutput* output, KAVappliInterface* appli) const {
    return entry(output, appli);
  }

private:
  KAVaddOnImage(std::string addOnPath, void* addOnHandle, const KAVaddOnIdentity* addOnIdentity,
                KAVaddOnEntry addOnEntry)
      : path(std::move(addOnPath)), handle(addOnHandle), identity(addOnIdentity), entry(addOnEntry) {}

  std::string path;
  void* handle;
  const KAVaddOnIdentity* identity;
  KAVaddOnEntry entry;
};
