// Tests - an application interface that keeps every progress report it gets.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KAVappliInterface.h"

class ProgressRecorder : public KAVappliInterface {
public:
  void Progress(const char* stage, float fraction) override { reports.emplace_back(stage, fraction); }

  std::vector<std::pair<std::string, float>> reports;
};
