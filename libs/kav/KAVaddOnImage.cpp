// Parser framework - a parser add-on loaded from its shared object: its identity and its parser entry.
#include "KAVaddOnImage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>

std::unique_ptr<KAVaddOnImage> KAVaddOnImage::Load(const std::string& path, std::string& error) {
  // A name without a slash would send dlopen searching the library path; an
  // add-on is named by its file.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    error = reason ? reason : "cannot be loaded";
    // The loader names the file first; the caller names it already.
    if (error.compare(0, file.size() + 2, file + ": ") == 0) error.erase(0, file.size() + 2);
    return nullptr;
  }
  auto* identity = static_cast<const KAVaddOnIdentity*>(::dlsym(handle, kKAVaddOnIdentity));
  void* entry = ::dlsym(handle, kKAVaddOnEntry);
  if (!identity || !entry || !identity->name || !identity->description) {
    error =
        "not a parser add-on (it lacks " + std::string(identity ? kKAVaddOnEntry : kKAVaddOnIdentity) + ")";
    ::dlclose(handle);
    return nullptr;
  }
  KAVaddOnEntry makeParser;
  static_assert(sizeof makeParser == sizeof entry, "a function pointer fits a data pointer");
  std::memcpy(&makeParser, &entry, sizeof entry);
  return std::unique_ptr<KAVaddOnImage>(new KAVaddOnImage(path, handle, identity, makeParser));
}

KAVaddOnImage::~KAVaddOnImage() { ::dlclose(handle); }

std::vector<std::string> KAVaddOnImage::FilesIn(const std::string& directory, std::string& error) {
  std::vector<std::string> files;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) {
    error = std::strerror(errno);
    return files;
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
      files.push_back(directory + "/" + name);
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}
