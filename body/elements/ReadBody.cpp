// Body reader - the data section, element by element, into the scene object "main".
#include <algorithm>
#include <cstring>
#include <string>

#include "threads/PieceCrew.h"
#include "elements/StripTriangles.h"
#include "WorkerThreads.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

namespace {
// More threads than this would only wait on one another.
constexpr unsigned kMostThreads = 256;
// The input each decoding thread must have for the threads to pay for
// their start and their share-out (bench/thread_break_even, all paths, on
// 2 to 15 threads): below twice this a body is decoded faster on the
// calling thread alone. ASCII pieces are checked and their faces made on
// the calling thread, so they need more.
constexpr std::uint64_t kAsciiBytesPerThread = std::uint64_t(4) << 20;
constexpr std::uint64_t kBinaryBytesPerThread = std::uint64_t(2) << 20;
// A body whose bytes are still being decoded (a zstd file) comes no faster
// than one thread decodes it, about as fast as one thread reads ASCII and
// slower than one reads binary: more threads than these only wait for it,
// and take processors from the decoding thread and from the thread that
// maps its pages (bench/compressed_input.sh).
constexpr unsigned kArrivingThreads = 4;
}  // namespace

unsigned ParserPly::DecodeThreadCount() const {
  if (threadCount == 0) {
    unsigned threads = Threads();
    if (threads == 0) {
      const std::uint64_t perThread = format == TOKEN_ASCII ? kAsciiBytesPerThread : kBinaryBytesPerThread;
      const std::uint64_t paid = input ? input->Size() / perThread : 0;
      threads = unsigned(std::max<std::uint64_t>(1, std::min<std::uint64_t>(HardwareThreads(), paid)));
      if (input && input->IsArriving()) threads = std::min(threads, kArrivingThreads);
    }
    threadCount = std::min(threads, kMostThreads);
  }
  return threadCount;
}

std::int32_t ParserPly::ElementIndex(const plyElement& element) const {
  for (std::int32_t i = 0; elements && i < elements->CountItems(); ++i)
    if ((*elements)[i] == &element) return i;
  return -1;
}

void ParserPly::DetachSharedColumns(bool lists) {
  if (!document) return;
  for (auto& element : document->Columns())
    for (ostrel::PlyColumn& column : element)
      if (column.Shared() && column.IsList() == lists) column.Detach();
}

void ParserPly::ReadBody() {
  pObject* object = NewObject("main");
  SetIncomplete(std::string());
  budget.Start(format == TOKEN_ASCII);
  piecesResume = 0;
  instancesOnThreads = 0;
  // The processors the process may run on are asked anew for each body.
  threadCount = 0;
  StripTriangles strips;
  // The threads that decode ASCII pieces start once, for the whole body.
  StandingCrew crew(BodyCrewThreads());
  bodyCrew = crew.Crew();
  struct Shared {
    PieceCrew*& crew;
    ~Shared() { crew = nullptr; }
  } shared{bodyCrew};
  // The list is asked for its size before each element.
  for (std::int32_t i = 0; elements && i < elements->CountItems(); ++i) {
    const plyElement& element = *(*elements)[i];
    *output << "parse " << element.count << ' ' << element.name << endLine;
    budget.Visit(1);

    ElementRead done;
    if (std::strcmp(element.name, "vertex") == 0) {
      done = ReadVertices(*object, element);
    } else if (std::strcmp(element.name, "face") == 0) {
      done = ReadFaces(*object, element);
    } else if (std::strcmp(element.name, "tristrips") == 0) {
      done = ReadStrips(strips, element);
    } else {
      done = SkipElement(element);
    }

    // What was read in full stays in the scene; nothing after the cut is read.
    if (done.cut) {
      const std::string cut = "input ends in element " + std::string(element.name) + " after " +
                              std::to_string(done.read) + " of " + std::to_string(element.count) +
                              " instances";
      *output << "*** warning: " << cut.c_str() << endLine;
      SetIncomplete(cut);
      break;
    }
  }
  // The strips' triangles follow the faces, whichever element came first,
  // so that a later face element replaces only faces; a cut keeps those of
  // the instances read in full.
  strips.MoveTo(object->faces, material);
}
