// Parser framework - the binary parser base: byte input with typed reads in the input's byte order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KAVbinLexer.h"
#include "KAVparser.h"

class KAVbinParser : public KAVparser {
public:
  explicit KAVbinParser(KAVtextBufferedOutput* output = nullptr, KAVappliInterface* appli = nullptr);
  ~KAVbinParser() override;

  // Opens the file the reference names and positions it at its first byte.
  // Returns 0, or an errno value with the reason in InputError().
  std::int32_t SetInput(entry_ref ref, unsigned char flags) override;
  // Binds a copy of the given bytes as the input, under the given name.
  void SetInputMemory(const void* data, std::size_t size, const char* name);
  // Why the last SetInput failed.
  const char* InputError() const { return binLexer->GetInput()->Error(); }

  KAVbinLexer* binLexer;  // owned; lives as long as the parser

protected:
  // The reads below read at the current position. Past the end they deliver
  // zeros and set the state that Eof() reports.
  std::int32_t ReadBytes(char* buffer, std::int32_t n) {
    if (n == 1) return input->ReadByte(*buffer) ? 1 : 0;
    return n > 0 ? std::int32_t(input->ReadBytes(buffer, std::size_t(n))) : 0;
  }
  void SkipBytes(std::int64_t n) {
    if (n > 0) input->SkipBytes(std::uint64_t(n));
  }
  void ReadInt8(signed char& value) { input->ReadInt8(value); }
  void ReadInt16(std::int16_t& value) { input->ReadInt16(value); }
  void ReadInt32(std::int32_t& value) { input->ReadInt32(value); }
  void ReadFloat(float& value) { input->ReadFloat(value); }
  void ReadDouble(double& value) { input->ReadDouble(value); }
};
