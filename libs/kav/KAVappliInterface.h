// Parser framework - the application interface a parser reports to.
#pragma once

// What the host application offers its parsers: a place to report how far a
// long task has come. Parsers and the libraries they call only pass it on or
// report to it; the default ignores every report.
class KAVappliInterface {
public:
  KAVappliInterface() {}
  virtual ~KAVappliInterface() {}

  // `fraction` of the named stage is done, from 0 to 1. Reports of one stage
  // come in increasing order; the text lives only for the call.
  virtual void Progress(const char* stage, float fraction) {
    (void)stage;
    (void)fraction;
  }
};
