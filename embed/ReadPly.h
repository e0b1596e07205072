// PLY reading library - one call that reads a PLY file into a scene, for programs that embed the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KAVappliInterface.h"
#include "KAVtextBufferedOutput.h"
#include "PlyDocument.h"
#include "pScene.h"

// How a read ended.
enum PlyReadStatus : std::int32_t {
  PLY_READ_OK = 0,          // the scene was made
  PLY_READ_NOT_PLY = 1,     // the input is not PLY: its first word is not "ply", or it ends inside its header
  PLY_READ_NOT_OPENED = 2,  // the file is missing or unreadable, or is not a regular file
  PLY_READ_FAILED = 3,      // reading the input failed, or memory ran out
};

// What a read gives: the scene, or why there is none.
struct PlyReadResult {
  PlyReadStatus status = PLY_READ_FAILED;
  // The scene, the caller's from here on; set exactly when status is PLY_READ_OK.
  std::unique_ptr<pScene> scene;
  // Why there is no scene, in a phrase for a person ("not a PLY file", "No
  // such file or directory"); empty when there is one.
  std::string error;
  // What of the file the scene lacks because the input ends inside its data
  // ("input ends in element face after 17 of 20 instances"); empty when the
  // file was read in full.
  std::string incomplete;
  // Every element, property, comment and value of the file (the same
  // document as scene->document); set exactly when status is PLY_READ_OK.
  std::shared_ptr<const ostrel::PlyDocument> document;
};

// Reads the PLY file at `path`, in any of the three encodings, into a new
// scene, the one the PLY add-on makes for ostrel: named after the file
// without its folders, holding the object "main" (first in `objects`) with
// the file's vertices (with the normals, colours and texture coordinates
// its vertex element has) and faces, the material every face uses and a
// directional light, and fitted into the unit sphere (fitCentre and
// fitScale; the vertices are not moved). The reader's echo lines (the
// header, the parse lines, the scene's summary) go to `echo`, left
// unflushed; null echoes nothing. `progress`, when not null, hears how far
// the read has come. Throws nothing. Each call has a reader of its own, so
// threads may read files at once.
PlyReadResult ReadPlyFile(const std::string& path, KAVtextBufferedOutput* echo = nullptr,
                          KAVappliInterface* progress = nullptr);

// ReadPlyFile for PLY bytes in memory, which are copied: the buffer is the
// caller's again once the call returns. The scene is named `name`.
PlyReadResult ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                            KAVtextBufferedOutput* echo = nullptr, KAVappliInterface* progress = nullptr);

namespace ostrel {

// How to read a file: which properties the document keeps. The scene is
// made as always, whatever is asked for.
struct PlyReadOptions {
  // Empty: every property of every element. Otherwise only those named;
  // the data of the rest is passed over and not stored (their declarations
  // stay in the document, marked not kept).
  std::vector<PlyRequest> requests;
};

// ReadPlyFile and ReadPlyMemory with options.
PlyReadResult ReadPly(const std::string& path, const PlyReadOptions& options,
                      KAVtextBufferedOutput* echo = nullptr, KAVappliInterface* progress = nullptr);
PlyReadResult ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                            const PlyReadOptions& options, KAVtextBufferedOutput* echo = nullptr,
                            KAVappliInterface* progress = nullptr);

}  // namespace ostrel
