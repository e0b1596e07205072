// Parser framework - an output stream that can be silenced.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Text goes either through a C stdio stream (so that it keeps its place among
// lines printed with printf on the same stream) or into a string held by the
// output. While the output is silent, everything written to it is dropped.
class KAVbufferedOutput {
public:
  // Collects the text in a string (see Text()).
  KAVbufferedOutput();
  // Writes the text through the given stdio stream, which stays the caller's.
  explicit KAVbufferedOutput(std::FILE* file);
  virtual ~KAVbufferedOutput();
  KAVbufferedOutput(const KAVbufferedOutput&) = delete;
  KAVbufferedOutput& operator=(const KAVbufferedOutput&) = delete;

  bool IsSilent() const { return silent; }
  void SetSilent(bool beSilent) { silent = beSilent; }

  // Appends n bytes, unless the output is silent.
  void Write(const char* data, std::size_t n) {
    if (!silent) Append(data, n);
  }
  // The text collected so far by a string output; empty for a stdio output.
  const std::string& Text() const { return text; }
  void ClearText() { text.clear(); }
  void Flush();
  // The errno of the first write or flush through the stdio stream that
  // failed; 0 while none has. The text it should have carried is lost.
  int WriteError() const { return writeError; }

private:
  void Append(const char* data, std::size_t n);
  void Failed();

  std::FILE* file;
  std::string text;
  bool silent;
  int writeError;
};
