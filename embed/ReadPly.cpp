// PLY reading library - one call that reads a PLY file into a scene, for programs that embed the reader.
#include "ReadPly.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KAVthreadCount.h"
#include "reader/ParserPly.h"

namespace {

PlyReadResult Failure(PlyReadStatus status, std::string error) {
  PlyReadResult read;
  read.status = status;
  read.error = std::move(error);
  return read;
}

// The decoding threads the options ask for, or else the environment's;
// 0 (one per processor) when neither says.
unsigned Threads(const PlyReadOptions& options) {
  if (options.threads) return std::min(*options.threads, kKAVmostThreads);
  unsigned threads = 0;
  // Read anew for each call: a program may set it between reads. A value
  // that is no count is passed by, as a library cannot fail a read for it.
  ParseThreadCount(std::getenv("OSTREL_THREADS"), threads);
  return threads;
}

PlyReadOptions Options(KAVtextBufferedOutput* echo, KAVappliInterface* progress) {
  PlyReadOptions options;
  options.echo = echo;
  options.progress = progress;
  return options;
}

// Binds a reader to the input with `bind`, parses it and takes the scene out
// of the reader's result slot.
template <typename Bind>
PlyReadResult Read(const PlyReadOptions& options, Bind bind) {
  try {
    // The reader needs a stream; without the caller's, a silenced one.
    KAVtextBufferedOutput silent;
    silent.SetSilent(true);
    ParserPly reader(options.echo ? options.echo : &silent, options.progress);
    reader.SetThreads(Threads(options));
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
    return read;
  } catch (const std::bad_alloc&) {
    return Failure(PLY_READ_FAILED, "out of memory");
  }
}

}  // namespace

PlyReadResult ReadPlyFile(const std::string& path, KAVtextBufferedOutput* echo, KAVappliInterface* progress) {
  return ReadPlyFile(path, Options(echo, progress));
}

PlyReadResult ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                            KAVtextBufferedOutput* echo, KAVappliInterface* progress) {
  return ReadPlyMemory(data, size, name, Options(echo, progress));
}

PlyReadResult ReadPlyFile(const std::string& path, const PlyReadOptions& options) {
  return Read(options, [&](ParserPly& reader) { return reader.SetInput(entry_ref(path), 0); });
}

PlyReadResult ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                            const PlyReadOptions& options) {
  return Read(options, [&](ParserPly& reader) {
    reader.SetInputMemory(data, size, name.c_str());
    return std::int32_t(0);
  });
}
