// Body reader - long runs of ASCII vertex and face instances decoded on several threads at once.
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "inplace/AsciiInstance.h"
#include "threads/AsciiPieces.h"
#include "plan/ColumnStage.h"
#include "threads/PieceCrew.h"
#include "elements/VertexArrays.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"

namespace {

// A round cuts a piece for each thread (two at least) from a window of
// about this size: a larger one only spends memory (the faces' buffers are
// about its size) and the cache on pieces that wait, a smaller one more
// rounds (a few pieces per thread were no faster, even on two processors).
constexpr std::size_t kRoundWindow = std::size_t(4) << 20;
constexpr std::size_t kLineRoom = 4096;
constexpr std::uint64_t kRoundsAtLeast = 4;

// What the faces of one piece decode to: a count for each instance (-1:
// no face), and the indices of them all. The room is what the piece could
// hold at most (every word takes two bytes at least); pages never written
// cost nothing.
struct FaceBuffer {
  std::unique_ptr<std::int8_t[]> counts;
  std::unique_ptr<std::int32_t[]> indices;
  std::size_t countRoom = 0, indexRoom = 0;

  // Throws std::bad_alloc when the heap cannot supply the room.
  void Fit(const AsciiPieces::Piece& piece) {
    const std::size_t instances = std::size_t(piece.lines);
    const std::size_t items = std::size_t(piece.end - piece.begin) / 2 + kShortList;
    if (countRoom < instances) {
      counts.reset(new std::int8_t[instances]);
      countRoom = instances;
    }
    if (indexRoom < items) {
      indices.reset(new std::int32_t[items]);
      indexRoom = items;
    }
  }
};

// One round of face pieces and what they decoded to; `made` once the faces
// of its agreeing pieces are in the list.
struct FaceRound {
  AsciiPieces pieces;
  std::vector<FaceBuffer> buffers;
  std::vector<ColumnStage> stages;    // per piece, for lists of the document's own
  std::vector<std::uint64_t> passed;  // per piece, the list items its instances passed over
  bool made = true;
};

// The pieces of a round: one per thread, within kRoundWindow, and in an
// input of few rounds' worth no more than a quarter of it, so that a small
// file's window and buffers (which the kernel must fault in) stay small.
std::size_t RoundPieces(unsigned threads, std::size_t minimum, std::uint64_t inputSize) {
  const std::uint64_t quarter = inputSize / kRoundsAtLeast / minimum;
  return std::max<std::size_t>(2, std::size_t(
                                      std::min<std::uint64_t>({threads, kRoundWindow / minimum, quarter})));
}

}  // namespace

std::size_t ParserPly::AsciiRoundWindow(unsigned threads) const {
  const std::size_t minimum = decodePieceMinimum;
  const std::uint64_t rest = input->Available() + input->BytesLeft();
  if (threads < 2 || !inPlaceInput || input->Position() < piecesResume || rest / 2 < minimum) return 0;
  const std::size_t pieces = RoundPieces(threads, minimum, input->Size());
  // Rounds of about kRoundWindow whatever the threads, so that few threads
  // take larger pieces rather than more rounds; a little more, for the line
  // the window ends inside.
  const std::uint64_t round = std::max<std::uint64_t>(std::uint64_t(pieces) * minimum,
                                                      std::min<std::uint64_t>(kRoundWindow, input->Size() / kRoundsAtLeast));
  const std::uint64_t wanted = round + std::max<std::size_t>(minimum / 8, kLineRoom);
  return std::size_t(std::min<std::uint64_t>(rest, wanted));
}

bool ParserPly::CutAsciiRound(AsciiPieces& pieces, PieceCrew& crew, unsigned threads,
                              std::int32_t instances) {
  const std::size_t window = AsciiRoundWindow(threads);
  if (window == 0 || instances <= 0) return false;
  // Without the larger window the pieces are cut from the window there is.
  input->Reserve(window);
  if (input->Available() < window) input->Want(window);
  const char* const data = input->Data();
  return pieces.Cut(data, data + std::min(input->Available(), window), instances, decodePieceMinimum,
                    RoundPieces(threads, decodePieceMinimum, input->Size()), crew);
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

void ParserPly::WithCrew(unsigned threads, const std::function<void(PieceCrew&)>& rounds) {
  if (bodyCrew)
    rounds(*bodyCrew);
  else
    PieceCrew::Lead(threads, rounds);
}

unsigned ParserPly::BodyCrewThreads() const {
  const unsigned threads = DecodeThreadCount();
  return format == TOKEN_ASCII && AsciiRoundWindow(threads) > 0 ? threads : 1;
}

std::int32_t ParserPly::ReadAsciiVerticesOnThreads(const VertexPlan& plan, VertexArrays& arrays,
                                                   std::int32_t instances) {
  ColumnFill* const fill = columnFill;
  const unsigned threads = DecodeThreadCount();
  if (AsciiRoundWindow(threads) == 0) return 0;
  const PlanStep* const first = plan.steps.data();
  const PlanStep* const last = first + plan.steps.size();
  // Lists of the document's own grow one instance after the other: each
  // piece stages its lists' items, and the agreed instances are added here.
  const bool staged = fill && fill->Lists();
  std::vector<ColumnStage> stages;
  std::vector<std::uint64_t> passed;
  std::int32_t done = 0;
  // A list column that cannot take a round's items fails the read; nothing
  // else may be read behind instances the columns miss.
  bool columnsOutOfMemory = false;
  // A round the heap cannot cut, a stage it cannot grow, or threads it
  // cannot start, end the rounds: the word reads go on from the last
  // instance taken.
  try {
    WithCrew(threads, [&](PieceCrew& crew) {
      AsciiPieces pieces;
      while (CutAsciiRound(pieces, crew, threads, instances - done)) {
        const std::size_t count = pieces.Pieces().size();
        bool room = arrays.HasRoom(std::size_t(pieces.Lines()));
        try {
          if (room && staged && stages.size() < count) stages.resize(count);
          if (room && passed.size() < count) passed.resize(count);
        } catch (const std::bad_alloc&) {
          room = false;
        }
        if (!room) {
          piecesResume = input->Position() + std::uint64_t(pieces.End() - input->Data());
          return;
        }
        // Each piece's points go where its lines say; those of a piece that
        // disagrees are never counted. A piece whose stage cannot grow stops
        // there, as one that disagrees.
        pieces.Decode(crew, [&](AsciiPieces::Piece& piece, std::size_t index) {
          ColumnStage* const stage = staged ? &stages[index] : nullptr;
          if (stage) stage->Clear();
          AsciiWords words(piece.begin, piece.end);
          AsciiWords taken = words;
          VertexRecord vertex;
          std::int32_t k = 0;
          std::uint64_t items = 0;
          const std::size_t base = fill ? fill->base + std::size_t(done + piece.first) : 0;
          for (; k < piece.lines; ++k) {
            bool read;
            try {
              read = ReadAsciiVertex(words, first, last, vertex, fill, base + std::size_t(k), items, stage);
            } catch (const std::bad_alloc&) {
              read = false;
            }
            if (!read) break;
            arrays.Place(std::size_t(piece.first + k), vertex);
            taken = words;
          }
          passed[index] = items;
          piece.Finish(k, taken);
        });
        const std::int32_t agreed = EndAsciiRound(pieces);
        arrays.Commit(agreed);
        done += agreed;
        const std::size_t agreeing = pieces.Agreeing();
        for (std::size_t p = 0; p < agreeing; ++p) budget.Visit(passed[p]);
        if (staged) {
          try {
            for (std::size_t p = 0; p < agreeing; ++p)
              fill->TakeStage(stages[p], std::size_t(pieces.Pieces()[p].read));
          } catch (const std::bad_alloc&) {
            columnsOutOfMemory = true;
            return;
          }
        }
        if (!pieces.Whole()) return;
      }
    });
  } catch (const std::bad_alloc&) {
  }
  if (columnsOutOfMemory) throw std::bad_alloc();
  return done;
}

std::int32_t ParserPly::ReadAsciiFacesOnThreads(const FacePlan& plan, pFaceList& faces,
                                                std::int32_t instances, std::uint64_t& indicesRead) {
  ColumnFill* const fill = columnFill;
  const unsigned threads = DecodeThreadCount();
  if (AsciiRoundWindow(threads) == 0) return 0;
  // Lists of the document's own are staged as the vertices' are, and added
  // with the faces.
  const bool staged = fill && fill->Lists();
  // The faces are made here, on the calling thread, in order, as the word
  // reads make them: those of a round while the threads decode the next.
  // A face the list cannot hold stops the rounds and fails the read once
  // the threads are done: `make` runs while they decode, so it cannot throw.
  bool outOfMemory = false;
  const auto make = [&](FaceRound& round) {
    if (round.made || outOfMemory) return;
    round.made = true;
    const std::size_t agreeing = round.pieces.Agreeing();
    for (std::size_t p = 0; p < agreeing; ++p) {
      const FaceBuffer& buffer = round.buffers[p];
      const std::int32_t* at = buffer.indices.get();
      const std::int32_t read = round.pieces.Pieces()[p].read;
      indicesRead += round.passed[p];
      for (std::int32_t k = 0; k < read; ++k) {
        const std::int32_t n = buffer.counts[std::size_t(k)];
        if (n < 0) continue;
        indicesRead += std::uint64_t(n);
        pFace* face = faces.NewFace(material, n, at);
        if (!face || !faces.AddItem(face)) {
          outOfMemory = true;
          return;
        }
        at += n;
      }
      if (!staged) continue;
      try {
        fill->TakeStage(round.stages[p], std::size_t(read));
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
        return;
      }
    }
  };
  // The face store takes its room before the rounds take theirs: when
  // memory is short, the rounds' buffers are what goes without (the word
  // reads then make the faces), not the faces.
  const std::int32_t none = 0;
  pFace* first = faces.NewFace(material, 0, &none);
  if (!first) throw std::bad_alloc();
  faces.Discard(first);
  FaceRound rounds[2];
  std::int32_t done = 0;
  try {
    WithCrew(threads, [&](PieceCrew& crew) {
      FaceRound* current = &rounds[0];
      FaceRound* previous = &rounds[1];
      while (CutAsciiRound(current->pieces, crew, threads, instances - done)) {
        std::vector<AsciiPieces::Piece>& pieces = current->pieces.Pieces();
        try {
          if (current->buffers.size() < pieces.size()) current->buffers.resize(pieces.size());
          for (std::size_t p = 0; p < pieces.size(); ++p) current->buffers[p].Fit(pieces[p]);
          if (staged && current->stages.size() < pieces.size()) current->stages.resize(pieces.size());
          if (current->passed.size() < pieces.size()) current->passed.resize(pieces.size());
        } catch (const std::bad_alloc&) {
          piecesResume = input->Position() + std::uint64_t(current->pieces.End() - input->Data());
          return;
        }
        current->pieces.Decode(
            crew,
            [&](AsciiPieces::Piece& piece, std::size_t index) {
              const FaceBuffer& buffer = current->buffers[index];
              ColumnStage* const stage = staged ? &current->stages[index] : nullptr;
              if (stage) stage->Clear();
              std::int8_t* const counts = buffer.counts.get();
              std::int32_t* at = buffer.indices.get();
              AsciiWords words(piece.begin, piece.end);
              AsciiWords taken = words;
              std::int32_t k = 0;
              std::int32_t n;
              std::uint64_t items = 0;
              const std::size_t base = fill ? fill->base + std::size_t(done + piece.first) : 0;
              // A stage that cannot grow stops the piece there.
              for (; k < piece.lines; ++k) {
                bool read;
                try {
                  read = ReadAsciiFace(words, plan, at, n, fill, base + std::size_t(k), items, stage);
                } catch (const std::bad_alloc&) {
                  read = false;
                }
                if (!read) break;
                counts[k] = std::int8_t(n < 0 ? -1 : n);
                if (n > 0) at += n;
                taken = words;
              }
              current->passed[index] = items;
              piece.Finish(k, taken);
            },
            [&] { make(*previous); });
        current->made = false;
        done += EndAsciiRound(current->pieces);
        if (!current->pieces.Whole() || outOfMemory) return;
        std::swap(current, previous);
      }
    });
  } catch (const std::bad_alloc&) {
  }
  // One round at most is left with its faces to make.
  make(rounds[0]);
  make(rounds[1]);
  if (outOfMemory) throw std::bad_alloc();
  return done;
}
