// ostrel - a progress line on the terminal while a file is read and prepared.
#pragma once

#include <cstdio>
#include <string>

#include "KAVappliInterface.h"
#include "KAVbufferedOutput.h"

// Draws "ostrel: NAME: STAGE N%" on one terminal line, redrawn when the
// percentage or the stage changes, and erased when the file is done. Text the
// reader has written to `output` is flushed before each redraw, so that its
// lines land above the progress line and never inside it.
class TerminalProgress : public KAVappliInterface {
public:
  TerminalProgress(std::FILE* terminal, KAVbufferedOutput& output) : terminal(terminal), output(output) {}

  // Starts the reports of one file.
  void Begin(const std::string& fileName);
  // Erases the progress line, if one is shown.
  void End();

  void Progress(const char* stage, float fraction) override;

private:
  std::FILE* terminal;
  KAVbufferedOutput& output;
  std::string name;
  std::string shownStage;
  int shownPercent = -1;
  bool shown = false;
};
