// PLY reading library - one call that reads a PLY file into a scene, for programs that embed the reader.
#include "ReadPly.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "reader/ParserPly.h"

namespace {

PlyReadResult Failure(PlyReadStatus status, std::string error) {
  PlyReadResult read;
  read.status = status;
  read.error = std::move(error);
  return read;
}

// Binds a reader to the input with `bind`, parses it and takes the scene out
// of the reader's result slot.
template <typename Bind>
PlyReadResult Read(KAVtextBufferedOutput* echo, KAVappliInterface* progress, const ostrel::PlyReadOptions* options,
                   Bind bind) {
  try {
    // The reader needs a stream; without the caller's, a silenced one.
    KAVtextBufferedOutput silent;
    silent.SetSilent(true);
    ParserPly reader(echo ? echo : &silent, progress);
    if (options) reader.SetRequests(options->requests);
    if (std::int32_t status = bind(reader); status != 0)
      return Failure(PLY_READ_NOT_OPENED, *reader.InputError() ? reader.InputError() : std::strerror(status));

    const std::int32_t status = reader.Parse();
    if (status == STATUS_NOT_PLY) return Failure(PLY_READ_NOT_PLY, "not a PLY file");
    if (status != STATUS_OK)
      return Failure(PLY_READ_FAILED, status == ENOMEM ? "out of memory" : std::strerror(status));
    PlyReadResult read;
    read.status = PLY_READ_OK;
    read.scene.reset(static_cast<pScene*>(reader.result));
    reader.result = nullptr;
    read.incomplete = reader.Incomplete();
    read.document = read.scene->document;
    return read;
  } catch (const std::bad_alloc&) {
    return Failure(PLY_READ_FAILED, "out of memory");
  }
}

}  // namespace

PlyReadResult ReadPlyFile(const std::string& path, KAVtextBufferedOutput* echo, KAVappliInterface* progress) {
  return Read(echo, progress, nullptr, [&](ParserPly& reader) { return reader.SetInput(entry_ref(path), 0); });
}

PlyReadResult ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                            KAVtextBufferedOutput* echo, KAVappliInterface* progress) {
  return Read(echo, progress, nullptr, [&](ParserPly& reader) {
    reader.SetInputMemory(data, size, name.c_str());
    return std::int32_t(0);
  });
}

namespace ostrel {

PlyReadResult ReadPly(const std::string& path, const PlyReadOptions& options, KAVtextBufferedOutput* echo,
                      KAVappliInterface* progress) {
  return Read(echo, progress, &options, [&](ParserPly& reader) { return reader.SetInput(entry_ref(path), 0); });
}

PlyReadResult ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                            const PlyReadOptions& options, KAVtextBufferedOutput* echo,
                            KAVappliInterface* progress) {
  return Read(echo, progress, &options, [&](ParserPly& reader) {
    reader.SetInputMemory(data, size, name.c_str());
    return std::int32_t(0);
  });
}

}  // namespace ostrel
