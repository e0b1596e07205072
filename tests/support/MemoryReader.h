// Tests - a reader over bytes held in memory that echoes into a string.
#pragma once

#include <cstdint>
#include <string>

#include "KAVtextBufferedOutput.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"

// A ParserPly bound to a copy of the given bytes, with an output that collects
// its echo lines. The output is declared first: the reader writes to it until
// its own destruction.
class MemoryReader {
public:
  explicit MemoryReader(const std::string& bytes = std::string()) { Load(bytes); }

  // Binds a copy of the bytes as the input, positioned at its first byte.
  void Load(const std::string& bytes) { reader.SetInputMemory(bytes.data(), bytes.size(), "memory.ply"); }

  // Gives the reader a fresh element list, as its hooks do before a header,
  // and reads the header.
  std::int32_t ReadHeader() {
    delete reader.elements;
    reader.currentElement = nullptr;
    reader.elements = new CorvelPtrArray<ParserPly::plyElement*>(8, 4);
    return reader.ReadHeader();
  }

  // The next byte of the input (0 to 255), or -1 when none is left.
  int NextByte() {
    char c;
    return reader.binLexer->GetInput()->ReadByte(c) ? int(static_cast<unsigned char>(c)) : -1;
  }

  // Bytes consumed from the start of the input.
  std::uint64_t Position() const { return reader.binLexer->GetInput()->Position(); }

  const std::string& Echo() const { return output.Text(); }

  // The element records of the list held; -1 when no list is held.
  std::int32_t ElementCount() const { return reader.elements ? reader.elements->CountItems() : -1; }
  const ParserPly::plyElement& Element(std::int32_t i) const { return *(*reader.elements)[i]; }
  const plyProperty& Property(std::int32_t element, std::int32_t i) const {
    return *Element(element).properties[i];
  }

  KAVendianness ByteOrder() const { return reader.binLexer->GetInput()->GetInputEndianness(); }
  void SetByteOrder(KAVendianness order) { reader.binLexer->GetInput()->SetInputEndianness(order); }

  KAVtextBufferedOutput output;
  ParserPly reader{&output};
};
