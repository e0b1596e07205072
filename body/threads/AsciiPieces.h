// Body reader - ASCII lines in the input's window, cut at line ends into pieces that threads decode at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "inplace/AsciiWords.h"

class PieceCrew;

// The complete lines of a window, cut into pieces that threads decode at
// once. Each piece is meant to hold one instance per line end, so that the
// instances before it are known from the lines before it; the decoders check
// that, and the pieces are kept in order only up to the first one that
// fails the check: up to there every piece began where the word reads,
// walking the words one instance after the other, would have begun it.
class AsciiPieces {
public:
  struct Piece {
    const char* begin;
    const char* end;         // just behind a line feed
    std::int32_t lines = 0;  // the line feeds in the piece: the instances it should hold
    std::int32_t first = 0;  // the lines of the pieces before it
    // What its decoder found (Finish).
    std::int32_t read = 0;               // instances read in full from its start
    bool whole = false;                  // `lines` of them, with only whitespace behind
    AsciiWords after{nullptr, nullptr};  // the walk behind the last instance read

    // Records that `instances` were read in full and the walk stands behind them.
    void Finish(std::int32_t instances, const AsciiWords& walk);
  };

  // Cuts the complete lines of [data, end) into pieces of `minimum` bytes at
  // least and `most` at most, on line feeds, counting their lines on the
  // crew; no more lines than `instances` are taken. `data` stands on an
  // instance (the word reads' position). False, with no pieces, when fewer
  // than two pieces of lines can be cut: no thread would help.
  bool Cut(const char* data, const char* end, std::int32_t instances, std::size_t minimum, std::size_t most,
           PieceCrew& crew);

  // Runs decode(piece, index) on every piece on the crew; the calling thread
  // runs `first` (when given) before it decodes.
  void Decode(PieceCrew& crew, const std::function<void(Piece&, std::size_t)>& decode,
              const std::function<void()>& first = nullptr);

  // The pieces, in order, and the lines they hold in all.
  std::vector<Piece>& Pieces() { return pieces; }
  std::int32_t Lines() const { return pieces.empty() ? 0 : pieces.back().first + pieces.back().lines; }
  // Where the cut lines end.
  const char* End() const { return pieces.empty() ? nullptr : pieces.back().end; }

  // Whether every piece is whole.
  bool Whole() const;
  // How many of the pieces agree with the word reads: those up to the first
  // that is not whole, that one included (it agrees as far as it read).
  std::size_t Agreeing() const;
  // The instances the agreeing pieces read, and the piece whose walk stands
  // behind the last of them (null when they read none).
  std::int32_t Agreed(const Piece*& last) const;

private:
  std::vector<Piece> pieces;
};
