// PLY writer - a PLY document (read from a file, or built from a program's arrays) written as a PLY file in
// any of the three encodings.
#pragma once

#include <cstdio>
#include <string>

#include "PlyDocument.h"

namespace ostrel {

// Why the document cannot be written as PLY, in a phrase that names the
// element and property ("element vertex property confidence: the type word
// 'flaot' names no type"); empty when it can. Refused: a type word that
// names no type, an element or property name that is empty or holds white
// space, a comment or obj_info text that holds a line end, a kept column
// whose length is not its element's instance count, a list longer than its
// count type can hold.
std::string PlyWriteProblem(const PlyDocument& document);

// Writes the document to `out` in `format` (None: the document's own, or
// binary_little_endian when it has none): "ply", the format line with the
// document's version (1.0 when it has none), then its comment and obj_info
// lines and its element and property lines in the document's order, each
// word separated by one space and each line ended by one line feed, type
// words as the document holds them, "end_header", then the data. Each
// element is declared with, and writes, the instances the document holds
// (those read in full); properties the document does not keep are left
// out, but for an element of no instances, which declares all. Values keep their bits: in binary at their
// type's width in the byte order, in ASCII as integers and as the shortest text that reads back to the same
// float or double (a NaN keeps its sign, not its payload). Lists take their declared count type. Formatting
// runs on `threads` threads (0: every processor the process may run on). Returns "" when written, else the
// reason: the document's PlyWriteProblem (then nothing is written), or a write error, or "out of memory".
// Throws nothing.
std::string WritePlyDocument(const PlyDocument& document, PlyFormat format, std::FILE* out,
                             unsigned threads = 0);

// WritePlyDocument to a new file at `path`, replacing one that is there. A
// document with a PlyWriteProblem leaves `path` as it was; a failed write
// leaves no file behind.
std::string WritePlyDocument(const PlyDocument& document, PlyFormat format, const std::string& path,
                             unsigned threads = 0);

}  // namespace ostrel
