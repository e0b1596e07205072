// PLY reading library - one call that reads a PLY file into a scene, for programs that embed the reader.
#include "ReadPly.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KAVthreadCount.h"
#include "reader/ParserPly.h"

using ostrel::PlyReadOptions;

namespace {

// Short enough for the string's own room: setting it never allocates.
constexpr const char* kOutOfMemory = "out of memory";

// Building the result allocates nothing but the text of `error`: a
// failure to do so is reported as out of memory, whose text needs no heap.
PlyReadResult Failure(PlyReadStatus status, int code, const char* error) noexcept {
  PlyReadResult read;
  read.status = status;
  read.errorNumber = code;
  try {
    read.error = error;
  } catch (...) {
    read.status = PLY_READ_FAILED;
    read.errorNumber = ENOMEM;
    read.error = kOutOfMemory;
  }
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
    reader.SetRequests(options.requests);
    if (std::int32_t status = bind(reader); status != 0)
      return Failure(PLY_READ_NOT_OPENED, status,
                     *reader.InputError() ? reader.InputError() : std::strerror(status));

    const std::int32_t status = reader.Parse();
    // A compressed file damaged before its header ended says how.
    const std::string damage = reader.InputDamage();
    if (status == STATUS_NOT_PLY)
      return Failure(PLY_READ_NOT_PLY, 0, damage.empty() ? "not a PLY file" : damage.c_str());
    if (status == KAV_PARSE_FAILED) {
      const int code = reader.Failure();
      return Failure(PLY_READ_FAILED, code, code == ENOMEM ? kOutOfMemory : std::strerror(code));
    }
    if (status != STATUS_OK) return Failure(PLY_READ_FAILED, 0, "the reader gave an unknown status");
    PlyReadResult read;
    read.status = PLY_READ_OK;
    read.scene.reset(static_cast<pScene*>(reader.result));
    reader.result = nullptr;
    read.incomplete = reader.Incomplete();
    if (!damage.empty())
      read.incomplete = read.incomplete.empty() ? damage : read.incomplete + " (" + damage + ")";
    read.document = read.scene->document;
    return read;
  } catch (...) {
    // Memory that ran out outside the parse (the reader, the stream, the
    // result's text); nothing else is thrown.
    return Failure(PLY_READ_FAILED, ENOMEM, kOutOfMemory);
  }
}

}  // namespace

PlyReadResult ReadPlyFile(const std::string& path, KAVtextBufferedOutput* echo, KAVappliInterface* progress) {
  return ostrel::ReadPly(path, Options(echo, progress));
}

PlyReadResult ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                            KAVtextBufferedOutput* echo, KAVappliInterface* progress) {
  return ostrel::ReadPlyMemory(data, size, name, Options(echo, progress));
}

PlyReadResult ostrel::ReadPly(const std::string& path, const PlyReadOptions& options) {
  return Read(options, [&](ParserPly& reader) { return reader.SetInput(entry_ref(path), 0); });
}

PlyReadResult ostrel::ReadPlyMemory(const void* data, std::size_t size, const std::string& name,
                                    const PlyReadOptions& options) {
  return Read(options, [&](ParserPly& reader) {
    reader.SetInputMemory(data, size, name.c_str());
    return std::int32_t(0);
  });
}
