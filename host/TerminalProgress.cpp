// ostrel - a progress line on the terminal while a file is read and prepared.
#include "TerminalProgress.h"

#include <cmath>

// Keeps one terminal status line current by erasing it and printing it anew, skipping reports that
// would show the same stage and percentage.
void TerminalProgress::Begin(const std::string& fileName) {
  End();
  name = fileName;
  shownStage.clear();
  shownPercent = -1;
}

void TerminalProgress::End() {
  if (!shown) return;
  std::fputs("\r\033[K", terminal);
  std::fflush(terminal);
  shown = false;
}

void TerminalProgress::Progress(const char* stage, float fraction) {
  // The negated test also turns NaN into 0, since converting NaN to int below would be undefined.
  if (!(fraction >= 0)) fraction = 0;
  // Rounds down, so 0.999 shows as 99%.
  int percent = int(std::floor(std::fmin(fraction, 1.0f) * 100));
  if (shown && percent == shownPercent && shownStage == stage) return;
  End();
  output.Flush();
  std::fprintf(terminal, "ostrel: %s: %s %d%%", name.c_str(), stage, percent);
  std::fflush(terminal);
  shown = true;
  shownStage = stage;
  shownPercent = percent;
}
