// PLY reader - the reader object: a binary parser of the framework and a scene builder in one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CorvelParser.h"
#include "CorvelPtrArray.h"
#include "KAVbinParser.h"
#include "KAVlexemeTable.h"
#include "body/plan/BodyBudget.h"
#include "header/PlyTokens.h"
#include "PlyDocument.h"

struct plyProperty;
struct PlanStep;
struct VertexPlan;
struct VertexRecord;
struct FacePlan;
class VertexArrays;
class StripTriangles;
class AsciiWords;
class AsciiPieces;
class PieceCrew;
class pFaceList;
class ColumnFill;

// Statuses of the hooks and of ReadHeader; no other value is returned.
enum : std::int32_t {
  STATUS_OK = 0,       // the header was read through "end_header"
  STATUS_NOT_PLY = 5,  // the input was not accepted
};

// Reads PLY files in the three encodings into scenes. The framework binds an
// input with SetInput and drives the reader through its hooks; one thread at a
// time may use a reader.
class ParserPly : public KAVbinParser, public CorvelParser {
public:
  struct plyElement;

  // Longest word kept in tokenText; the rest of a longer word is consumed and dropped.
  static constexpr int kTokenCapacity = 255;

  // A reader in the New state: no element list, no scene, `result` empty.
  // `output` must outlive the reader (null: a stream of its own on stdout).
  explicit ParserPly(KAVtextBufferedOutput* output = nullptr, KAVappliInterface* appli = nullptr);
  // Releases the element list and a scene still held in `result`.
  ~ParserPly() override;

  // Resets the scene builder; touches nothing else. Always STATUS_OK.
  std::int32_t Restart() override;
  // Reads the header with the output silenced and releases what it built.
  // STATUS_OK for a complete PLY header, STATUS_NOT_PLY otherwise; throws
  // std::bad_alloc when the records cannot be allocated.
  std::int32_t Identify() override;
  // The full parse: reads the header into a fresh element list and the body
  // into a new scene with its default material, prepares the scene against
  // the unit sphere, lights it when it has no light, prints its summary and
  // hands it over in `result` (a scene still held there is released first).
  // STATUS_OK, or STATUS_NOT_PLY with no scene made and `result` untouched;
  // throws std::bad_alloc when the header's records cannot be allocated.
  std::int32_t ParseFile() override;
  void Finish() override;

  // Header reader. ReadHeader gives STATUS_OK once "end_header" is read, and
  // STATUS_NOT_PLY when the first word is not "ply" or the input ends first.
  // Records go into `elements` (made when none is held); a record that
  // cannot be allocated or kept throws std::bad_alloc, since a header read
  // without it would misread the body.
  std::int32_t ReadHeader();
  // Reads the next whitespace-delimited word into tokenText and classifies it.
  std::int32_t ReadToken();
  // Reads the next word into tokenText without classifying it. Returns its
  // length as kept, 0 when the input was exhausted before a word.
  std::int32_t ReadWord();
  // Reads through the next line feed, or to the end of the input.
  void SkipLine();
  // format <format-word> <version>
  void ReadFormat();
  // element <name> <count>
  void ReadElementDef();
  // property <type> <name>  |  property list <count-type> <item-type> <name>
  void ReadPropertyDef();

  // Value decoding, from the current input position, in the header's format.
  // The width of one value of the type in binary data: 1, 2, 4 or 8 for the
  // eight types, larger for other codes from TOKEN_LIST up, 0 below TOKEN_LIST.
  static std::int32_t TypeSize(std::int32_t type);
  // The width of `count` items of a list in binary data (a negative count is
  // no items), computed without overflow; -1 for a scalar property.
  static std::int64_t ListSize(const plyProperty& property, std::int32_t count);
  // Reads a scalar property's value. A list property is refused with a line on
  // stdout, and nothing is read or stored. An ASCII word that spells no number
  // gives 0; a binary type that reads nothing leaves `value` as it was.
  void ReadProperty(const plyProperty& property, float& value);
  // Reads one value of the type into a 32-bit integer: floating-point values
  // truncate toward zero, values beyond the range saturate, NaN gives 0. An
  // ASCII word of a floating-point type that spells no number gives 0; one of
  // any other type, or a binary type that reads nothing, leaves `value` as it
  // was.
  void ReadValue(std::int32_t type, std::int32_t& value);
  // Passes over a property's data, a list's count and items included.
  void SkipProperty(const plyProperty& property);

  // Body reader. ReadBody needs `scene` and `material` set up: it makes the
  // object "main" in the scene and reads the data section into it, element by
  // element in header order, echoing one "parse <count> <name>" line before
  // each: "vertex" gives the points and their attributes, "face" the faces,
  // "tristrips" triangles, which follow the faces once the body ends; every
  // other element is passed over. When the input ends inside an instance,
  // that instance is dropped, a warning line is echoed and the rest of the
  // body is not read.
  void ReadBody();
  // What an element reader did: the instances it read in full, and whether
  // the input ended inside the one after them. An element of no instances,
  // or of instances that consume no input, cannot be cut short.
  struct ElementRead {
    std::int32_t read;
    bool cut;
  };
  // Storage is sized from the declared count, capped by what the input left
  // can hold, so a count the data does not back costs nothing.
  // The points replace the object's points, and the attributes the element
  // has replace the object's attribute arrays (those it lacks are dropped):
  // each array then holds one item per point.
  ElementRead ReadVertices(pObject& object, const plyElement& element);
  // Fills the slots of `vertex` that the plan's steps name, one step after
  // the other; passes over the rest of the instance.
  void ReadVertex(const VertexPlan& plan, VertexRecord& vertex);
  ElementRead ReadFaces(pObject& object, const plyElement& element);
  // Sets `face` to a face made in `faces` from the instance's last index list
  // ("vertex_indices" or "vertex_index") with a count of 0 or more; leaves it
  // as it was otherwise. A scalar under those names is passed over: it holds
  // no indices.
  void ReadFace(pFaceList& faces, const FacePlan& plan, pFace*& face);
  // Adds to `triangles` those of the strips of each instance's last index
  // list with a count of 0 or more, as for faces; an instance cut short adds
  // none.
  ElementRead ReadStrips(StripTriangles& triangles, const plyElement& element);
  ElementRead SkipElement(const plyElement& element);

  // The in-place readers (whole instances decoded where they lie in the
  // input's window, words taken from it without a copy, a passed-over
  // element of fixed width skipped at once) are on by default; off, every
  // value goes through the general reads one by one, with the same results.
  void SetInPlaceReading(bool on) { inPlaceInput = on ? input : nullptr; }
  bool InPlaceReading() const { return inPlaceInput != nullptr; }
  // Decoding on several threads: long runs of instances are cut into pieces
  // that are decoded at once, with the same results as one thread. `threads`
  // 0 lets the reader choose for each body: one thread per 4 MiB of ASCII
  // input or 2 MiB of binary input, at most one per processor the process
  // may run on, so that a file of a few MiB is decoded on the calling
  // thread alone. Any other count is forced: 1 decodes on the calling
  // thread alone, more use that many threads wherever a run is long enough
  // to cut. No piece is cut smaller than `minimumBytes` of input (tests
  // lower it, with a forced count, to cut small files).
  // The count is the framework's setting (KAVparser::SetThreads), through
  // which a host that sees only the framework's parser sets it.
  void SetDecodeThreads(unsigned threads, std::size_t minimumBytes = kDecodePieceMinimum) {
    SetThreads(threads);
    threadCount = 0;
    decodePieceMinimum = minimumBytes > 0 ? minimumBytes : 1;
  }
  unsigned DecodeThreads() const { return Threads(); }
  // The threads that decoded the body read last (or being read), as forced
  // or chosen: 1 when the calling thread read it alone; 0 before a body
  // asked.
  unsigned BodyThreads() const { return threadCount; }
  std::size_t DecodePieceMinimum() const { return decodePieceMinimum; }
  // Half a MiB at least: a piece still takes far longer than starting a
  // thread. Smaller pieces put more threads on the same pages of the scene,
  // whose first writes then wait on each other in the kernel.
  static constexpr std::size_t kDecodePieceMinimum = std::size_t(512) << 10;
  // The instances of the body read last (or being read) that were decoded
  // in pieces on several threads; 0 when the calling thread read them all.
  std::int64_t InstancesOnThreads() const { return instancesOnThreads; }
  // The budget of the body read last (or being read): its visit count shows
  // the work the body took.
  const BodyBudget& Budget() const { return budget; }

  // The document of the file read last: every element, property, comment
  // and value, handed to the scene with it (pScene::document). Made afresh
  // for each header read; null before the first.
  std::shared_ptr<ostrel::PlyDocument> document;
  // Which properties the document keeps: empty, every one; otherwise those
  // named (see ostrel::PlyRequest). The rest is passed over as the scene's
  // reading passes over what it does not use. The scene is made as always.
  void SetRequests(std::vector<ostrel::PlyRequest> wanted) { requests = std::move(wanted); }
  const std::vector<ostrel::PlyRequest>& Requests() const { return requests; }
  bool InputSwapsBytes() const { return input && input->SwapsBytes(); }

  // The line end of every echo line.
  static KAVbufferEol endLine;

  const char* typeNames[8];
  KAVlexemeTable lexemes;
  CorvelPtrArray<plyElement*>* elements;  // owned; null when no list is held
  plyElement* currentElement;             // the element declared last; not owned
  pMaterial* material;                    // the default material; owned by the scene
  std::int32_t format;                    // 0 until a header names a format
  float version;
  char tokenText[kTokenCapacity + 1];

private:
  // ReadWord without keeping the text: for words that are passed over.
  // tokenText then still holds an earlier word; the length is this one's.
  std::int32_t SkipWord();
  std::int32_t TakeWord(bool keep);
  // ReadWord byte by byte, for a word that meets the end of the input's window.
  std::int32_t ReadWordByBytes();
  template <typename Number>
  bool ReadAsciiValueInPlace(std::int32_t type, Number& value);
  // Read ASCII vertex or face instances where they lie in the input's window,
  // up to `instances`, and return how many. They stop, with the rest unread,
  // at an instance whose words are not all in the window or not all plain.
  // The face reader adds the indices of the faces it read, and the items of
  // the lists it passed over, to `indicesRead`; the vertex reader visits the
  // items of the lists it passed over in the budget.
  std::int32_t ReadAsciiVertices(const VertexPlan& plan, VertexArrays& arrays, std::int32_t instances);
  std::int32_t ReadAsciiFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                              std::uint64_t& indicesRead);
  // The same on several threads (body/ReadAsciiOnThreads.cpp): long runs of
  // complete lines, one instance a line, are cut into pieces decoded at once,
  // with what the word reads give; they stop where the lines do not hold one
  // instance each, and the readers above go on from there.
  std::int32_t ReadAsciiVerticesOnThreads(const VertexPlan& plan, VertexArrays& arrays,
                                          std::int32_t instances);
  std::int32_t ReadAsciiFacesOnThreads(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                       std::uint64_t& indicesRead);
  // The threads that decode: DecodeThreads, or for 0 the reader's choice
  // from the input's size (see SetDecodeThreads). Asked once per body and
  // kept, since the readers ask before every run they might cut, and an
  // instance of an unusual kind ends a run.
  unsigned DecodeThreadCount() const;
  // The window a round of pieces on `threads` threads takes; 0 when no
  // round is worth its threads (too few, too little input left, or a round
  // that failed its check ended further on).
  std::size_t AsciiRoundWindow(unsigned threads) const;
  // Cuts the next round of pieces for up to `instances` instances from the
  // window, grown for them; false when no round is worth its threads.
  bool CutAsciiRound(AsciiPieces& pieces, PieceCrew& crew, unsigned threads, std::int32_t instances);
  // Takes the words of the instances the round's pieces agree on; returns
  // how many.
  std::int32_t EndAsciiRound(const AsciiPieces& pieces);
  // Runs `rounds` with the body's crew, or with a crew of its own.
  void WithCrew(unsigned threads, const std::function<void(PieceCrew&)>& rounds);
  // The threads of a crew for the whole body: those that decode when the
  // body is ASCII and long enough to be cut into pieces, else 1 (none).
  unsigned BodyCrewThreads() const;
  // One index list of a face or a strip instance (body/ReadIndices.h).
  template <typename Begin, typename Take>
  bool ReadIndices(const plyProperty& property, Begin begin, Take take);
  // Consumes the words walked in the window, as the word reads would have.
  void TakeWords(const AsciiWords& words);
  // Releases the element list, with its records, and forgets currentElement.
  void ReleaseElements();
  // Makes a fresh, empty element list; throws std::bad_alloc when it cannot
  // be allocated.
  void NewElements();
  // The type code a type word stands for: sized names map to their types.
  std::int32_t TypeCode(std::int32_t token) const;
  const char* TypeName(std::int32_t type) const;
  // The document's type for a type code; None for a code that names no type.
  static ostrel::PlyType DocumentType(std::int32_t type);
  // Reads whole binary vertices of one width where they lie in the input's
  // window, up to `instances`; returns how many. The rest is left unread.
  std::int32_t ReadFixedVertices(const VertexPlan& plan, VertexArrays& arrays, std::int32_t instances);
  // Reads framed binary face instances where they lie in the input's window
  // and adds their faces, up to `instances`; returns how many. Stops, with
  // the rest unread, at an instance the input cannot hold in full or whose
  // list is long. Adds the indices of the faces it read to `indicesRead`.
  std::int32_t ReadFramedFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                               std::uint64_t& indicesRead);
  // Long runs on several threads (see SetDecodeThreads), ahead of the two
  // readers above: fixed-width vertices into the arrays' room, and framed
  // faces that all have the count of the first into room reserved in the
  // list. Each returns how many instances it read, 0 when the run is short
  // or of a layout it leaves to the readers above; it stops, with the rest
  // unread, at the first instance it does not take (a face of another
  // count, bytes that cannot be read), so that those readers take over
  // there with the same results.
  std::int32_t ReadParallelVertices(const VertexPlan& plan, VertexArrays& arrays, std::int32_t instances);
  std::int32_t ReadParallelFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                 std::uint64_t& indicesRead);
  // Read binary instances with lists where they lie in the input's window,
  // walking their counts, up to `instances`, and return how many: vertices
  // of varying width, and faces other than framed ones. They stop, with the
  // rest unread, at an instance the window cannot hold in full, and the face
  // reader at an index list that is long; it adds the indices of the faces
  // it read to `indicesRead`. A plan with a type that reads nothing reads
  // none.
  std::int32_t ReadWalkedVertices(const VertexPlan& plan, VertexArrays& arrays, std::int32_t instances);
  std::int32_t ReadWalkedFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                               std::uint64_t& indicesRead);
  // Long runs of the instances those two walk, on several threads, ahead
  // of their walks: a scan of the counts finds each piece's start, then the
  // pieces are decoded into the arrays' room and into room reserved in the
  // list. Each returns how many instances it read, 0 when the run is short;
  // it stops, with the rest unread, at the first instance it does not take
  // (a long list, a face without an index list, bytes that cannot be read),
  // so that the walks take over there with the same results.
  std::int32_t ReadParallelWalkedVertices(const VertexPlan& plan, VertexArrays& arrays,
                                          std::int32_t instances);
  std::int32_t ReadParallelWalkedFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                       std::uint64_t& indicesRead);
  // Reads one binary value of the type into a float or a 32-bit integer.
  template <typename Number>
  void ReadBinaryValue(std::int32_t type, Number& value);

  std::uint64_t BytesLeft() const { return input ? input->BytesLeft() : 0; }
  // The element's place in the element list; -1 when it is not there.
  std::int32_t ElementIndex(const plyElement& element) const;
  // Copies the document's columns that view the scene's storage into their
  // own, before a later element of the same kind replaces that storage: the
  // points' (scalars) or the faces' (lists).
  void DetachSharedColumns(bool lists);
  // Runs `read`, one step of an instance on the general path, and tells the
  // element's columns the input it took, when the step has a column.
  template <typename Read>
  void ColumnStep(const PlanStep& step, Read read);
  // Hands the instance just read in full on the general path to the columns.
  void ColumnsTook(std::size_t index);
  // Hands the in-place readers' instances [first, done) of the window,
  // read in full from `start` on, to the columns. Called where a loop over
  // the window ends, never from a destructor: it allocates, and may throw.
  void ColumnsTookRun(std::size_t first, std::int32_t done, const char* start);
  // True once the input ended inside the data read: a binary read or skip
  // ran past the end, or an ASCII word was wanted and none was left. An ASCII
  // word that ends at the very end of the input is read in full.
  bool InputCut() const { return Eof() && (format != TOKEN_ASCII || tokenLength == 0); }

  // The lines behind the summary that say what the document keeps: the
  // properties the scene takes, then those held beside it, when any are.
  void OutputKept();
  // Keeps the comment or obj_info line whose keyword was just read in the
  // document: the rest of its line, read where it lies without consuming it.
  void KeepHeaderLine(ostrel::PlyHeaderLine::Kind kind);
  // The declarations of the header read so far (format, element and property lines).
  std::size_t declarations = 0;
  std::vector<ostrel::PlyRequest> requests;

  // The document columns the element being read fills with columns of its
  // own; null when it has none, so that every reading strategy runs as it
  // runs without a document.
  ColumnFill* columnFill = nullptr;

  BodyBudget budget;
  KAVbinBufferedInput* inPlaceInput;  // the input, for the in-place readers; null when they are off
  mutable unsigned threadCount = 0;   // DecodeThreadCount's, once asked; 0 until then
  std::size_t decodePieceMinimum = kDecodePieceMinimum;  // see SetDecodeThreads
  std::uint64_t piecesResume = 0;       // the input offset before which ASCII is not cut into pieces again
  std::int64_t instancesOnThreads = 0;  // see InstancesOnThreads
  PieceCrew* bodyCrew =
      nullptr;               // the crew the body's ASCII rounds share; null outside a body or without one
  char tokenEnd;             // the whitespace byte that ended the last word; 0 at the end of the input
  std::int32_t tokenLength;  // the length of the word in tokenText
};
