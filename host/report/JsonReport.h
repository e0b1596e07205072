// ostrel - the --json report: one JSON document per run, with what each file declares and what was read of
// it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "FileHeader.h"
#include "pScene.h"

// The version of the document's layout, its "schema" member. Raised when a
// member changes meaning or goes; new members may come without it.
constexpr int kJsonReportSchema = 1;

// Collects the files of a run, one at a time (BeginFile, then what happened,
// then EndFile), and writes the whole document at the end. Text that is not
// UTF-8 (file names, header words) is written with each invalid byte
// replaced by U+FFFD; control characters are escaped, so the document is
// always well formed.
class JsonReport {
public:
  explicit JsonReport(std::string program);
  ~JsonReport();
  JsonReport(const JsonReport&) = delete;
  JsonReport& operator=(const JsonReport&) = delete;

  // Starts the entry of the file at `path`, its header taken from `header`.
  void BeginFile(const std::string& path, const FileHeader& header);
  // Replaces the file's header with `header`: the one the reader read, once
  // the file is bound (a pipe's or a compressed file's bytes are the reader's).
  void Header(const FileHeader& header);
  // What the reader made of the file: the scene (prepared, so its bounds
  // are known) and what it could not read ("" when it read it all).
  void Read(const pScene& scene, const std::string& incomplete);
  // The file was not taken by any add-on.
  void NotPly();
  // An error line of the run, "subject: reason" as on standard error: the
  // file's when one is begun, else the run's (an add-on that did not load).
  void Message(const std::string& subject, const std::string& reason);
  // Ends the file's entry with its exit status (EXIT_...).
  void EndFile(int status);

  // Writes the document, with the run's exit status, and a line feed; false
  // when the write fails.
  bool Write(std::FILE* out, int status);
  // The document as text.
  std::string Text() const;

private:
  struct Document;
  std::unique_ptr<Document> document;
};
