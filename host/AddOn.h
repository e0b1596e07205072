// ostrel - a loaded parser add-on: its shared object, its identity and its entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KAVaddOn.h"

class AddOn {
public:
  // Loads the shared object at `path` and looks up its two symbols. Null,
  // with the reason in `error`, when it cannot be loaded or is no add-on.
  static std::unique_ptr<AddOn> Load(const std::string& path, std::string& error);
  // Unloads the shared object: every parser it made must be gone by then.
  ~AddOn();
  AddOn(const AddOn&) = delete;
  AddOn& operator=(const AddOn&) = delete;

  const std::string& Path() const { return path; }
  const KAVaddOnIdentity& Identity() const { return *identity; }
  // A new parser, owned by the caller; null when the add-on cannot make one.
  KAVparser* NewParser(KAVtextBufferedOutput* output, KAVappliInterface* appli) const {
    return entry(output, appli);
  }

private:
  AddOn(std::string addOnPath, void* addOnHandle, const KAVaddOnIdentity* addOnIdentity, KAVaddOnEntry addOnEntry)
      : path(std::move(addOnPath)), handle(addOnHandle), identity(addOnIdentity), entry(addOnEntry) {}

  std::string path;
  void* handle;
  const KAVaddOnIdentity* identity;
  KAVaddOnEntry entry;
};

// The directory the add-ons installed with the host live in: add-ons/ beside
// the running executable.
std::string InstalledAddOnDirectory();
// The shared objects (*.so) in a directory, sorted by name. Empty, with the
// reason in `error`, when the directory cannot be read.
std::vector<std::string> AddOnFilesIn(const std::string& directory, std::string& error);
