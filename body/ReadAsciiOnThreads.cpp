// Body reader - long runs of ASCII vertex and face instances decoded on several threads at once.
#include <algorithm>
#include <new>
#include <vector>

#include "AsciiInstance.h"
#include "AsciiPieces.h"
#include "VertexArrays.h"
#include "WorkerThreads.h"
#include "reader/ParserPly.h"

namespace {

// The window a round asks for: a piece for each thread, up to this size
// (or two pieces, when those are larger).
constexpr std::size_t kRoundWindow = std::size_t(16) << 20;
// More threads than this would only wait on one another.
constexpr unsigned kMostThreads = 256;

// What the faces of one piece decode to: a count for each instance (-1:
// no face), and the indices of them all.
struct FaceBuffer {
  std::vector<std::int8_t> counts;
  std::vector<std::int32_t> indices;
};

}  // namespace

unsigned ParserPly::DecodeThreadCount() const {
  return std::min(decodeThreads > 0 ? decodeThreads : HardwareThreads(), kMostThreads);
}

bool ParserPly::CutAsciiRound(AsciiPieces& pieces, unsigned threads, std::int32_t instances) {
  if (threads < 2 || instances <= 0 || !inPlaceInput || input->Position() < piecesResume) return false;
  const std::size_t minimum = decodePieceMinimum;
  const std::uint64_t rest = input->Available() + input->BytesLeft();
  if (rest / 2 < minimum) return false;
  const std::size_t perRound =
      std::max<std::size_t>(2, std::min<std::size_t>(threads, kRoundWindow / minimum));
  const std::size_t window = std::size_t(std::min<std::uint64_t>(rest, std::uint64_t(perRound) * minimum));
  // Without the larger window the pieces are cut from the window there is.
  input->Reserve(window);
  if (input->Available() < window) input->Want(window);
  const char* const data = input->Data();
  return pieces.Cut(data, data + std::min(input->Available(), window), instances, minimum, threads);
}

std::int32_t ParserPly::EndAsciiRound(const AsciiPieces& pieces) {
  // After a piece that failed its check the word reads take the rest of the
  // lines cut, and the pieces start again behind them.
  if (!pieces.Whole()) piecesResume = input->Position() + std::uint64_t(pieces.End() - input->Data());
  const AsciiPieces::Piece* last = nullptr;
  const std::int32_t agreed = pieces.Agreed(last);
  if (last) TakeWords(last->after);
  instancesOnThreads += agreed;
  return agreed;
}

std::int32_t ParserPly::ReadAsciiVerticesOnThreads(const VertexPlan& plan, VertexArrays& arrays,
                                                   std::int32_t instances) {
  const unsigned threads = DecodeThreadCount();
  const PlanStep* const first = plan.steps.data();
  const PlanStep* const last = first + plan.steps.size();
  AsciiPieces pieces;
  std::int32_t done = 0;
  while (CutAsciiRound(pieces, threads, instances - done)) {
    if (!arrays.HasRoom(std::size_t(pieces.Lines()))) {
      piecesResume = input->Position() + std::uint64_t(pieces.End() - input->Data());
      break;
    }
    // Each piece's points go where its lines say; those of a piece that
    // disagrees are never counted.
    pieces.Decode(threads, [&](AsciiPieces::Piece& piece, std::size_t) {
      AsciiWords words(piece.begin, piece.end);
      AsciiWords taken = words;
      VertexRecord vertex;
      std::int32_t k = 0;
      for (; k < piece.lines && ReadAsciiVertex(words, first, last, vertex); ++k) {
        arrays.Place(std::size_t(piece.first + k), vertex);
        taken = words;
      }
      piece.Finish(k, taken);
    });
    const std::int32_t agreed = EndAsciiRound(pieces);
    arrays.Commit(agreed);
    done += agreed;
    if (!pieces.Whole()) break;
  }
  return done;
}

std::int32_t ParserPly::ReadAsciiFacesOnThreads(const FacePlan& plan, pFaceList& faces,
                                                std::int32_t instances, std::uint64_t& indicesRead) {
  const unsigned threads = DecodeThreadCount();
  AsciiPieces pieces;
  std::vector<FaceBuffer> buffers;
  std::int32_t done = 0;
  while (CutAsciiRound(pieces, threads, instances - done)) {
    if (buffers.size() < pieces.Pieces().size()) buffers.resize(pieces.Pieces().size());
    pieces.Decode(threads, [&](AsciiPieces::Piece& piece, std::size_t index) {
      FaceBuffer& buffer = buffers[index];
      buffer.counts.clear();
      buffer.indices.clear();
      AsciiWords words(piece.begin, piece.end);
      AsciiWords taken = words;
      std::int32_t indices[kShortList];
      std::int32_t k = 0;
      // A buffer the heap cannot grow ends the piece there.
      try {
        buffer.counts.reserve(std::size_t(piece.lines));
        for (std::int32_t n; k < piece.lines && ReadAsciiFace(words, plan, indices, n); ++k) {
          buffer.counts.push_back(std::int8_t(n < 0 ? -1 : n));
          if (n > 0) buffer.indices.insert(buffer.indices.end(), indices, indices + n);
          taken = words;
        }
      } catch (const std::bad_alloc&) {
      }
      piece.Finish(k, taken);
    });
    // The faces are made here, in order, as the word reads make them.
    const std::size_t agreeing = pieces.Agreeing();
    for (std::size_t p = 0; p < agreeing; ++p) {
      const FaceBuffer& buffer = buffers[p];
      const std::int32_t* at = buffer.indices.data();
      for (std::int32_t k = 0; k < pieces.Pieces()[p].read; ++k) {
        const std::int32_t n = buffer.counts[std::size_t(k)];
        if (n < 0) continue;
        indicesRead += std::uint64_t(n);
        if (pFace* face = faces.NewFace(material, n, at)) faces.AddItem(face);
        at += n;
      }
    }
    done += EndAsciiRound(pieces);
    if (!pieces.Whole()) break;
  }
  return done;
}
