// ostrel - where each input's outputs go: a file, standard output ("-"), or a folder named for several
// inputs.
#include "OutputNames.h"

#include <filesystem>
#include <map>

#include "OutputCheck.h"

namespace {

// The file name extension of each output option's format.
struct OutputKind {
  const char* option;
  std::string HostOptions::*path;
  const char* extension;
};
constexpr OutputKind kOutputKinds[] = {
    {"--obj", &HostOptions::objPath, ".obj"},
    {"--ply", &HostOptions::plyPath, ".ply"},
    {"--png", &HostOptions::pngPath, ".png"},
    {"--html", &HostOptions::htmlPath, ".html"},
};

bool IsDirectory(const std::string& path) {
  std::error_code ignored;
  return !IsStandardOutput(path) && std::filesystem::is_directory(path, ignored);
}

// The name an input gives its outputs in a directory; empty when it has none.
std::string OutputStem(const std::string& file) {
  if (file == "-") return {};
  return std::filesystem::path(file).stem().string();
}

}  // namespace

bool WritesStandardOutput(const HostOptions& options) {
  bool writes = options.json;
  for (const HostOutput& output : options.Outputs()) writes = writes || IsStandardOutput(output.path);
  return writes;
}

HostOptions OptionsFor(const HostOptions& options, const std::string& file) {
  HostOptions forFile = options;
  for (const OutputKind& kind : kOutputKinds) {
    std::string& path = forFile.*kind.path;
    if (!path.empty() && IsDirectory(path))
      path = (std::filesystem::path(path) / (OutputStem(file) + kind.extension)).string();
  }
  return forFile;
}

std::vector<HostOutput> PlannedOutputs(const HostOptions& options) {
  std::vector<HostOutput> planned;
  for (const std::string& file : options.files)
    for (HostOutput& output : OptionsFor(options, file).Outputs())
      if (!IsStandardOutput(output.path)) planned.push_back(std::move(output));
  // An OUT that names no directory is one output, whatever the inputs.
  std::vector<HostOutput> distinct;
  for (HostOutput& output : planned) {
    bool seen = false;
    for (const HostOutput& earlier : distinct)
      seen = seen || (std::string(earlier.option) == output.option && earlier.path == output.path);
    if (!seen) distinct.push_back(std::move(output));
  }
  return distinct;
}

std::string OutputPlanError(const HostOptions& options) {
  const char* onStandardOutput = nullptr;
  for (const OutputKind& kind : kOutputKinds) {
    const std::string& out = options.*kind.path;
    if (out.empty()) continue;
    const std::string option = kind.option;
    if (IsStandardOutput(out)) {
      if (option == "--png")
        return "--png: cannot write the image to standard output; give a file or a directory";
      if (options.json) return option + ": standard output ('-') carries the --json report";
      if (onStandardOutput)
        return option + ": standard output ('-') is the OUT of " + onStandardOutput + " too";
      onStandardOutput = kind.option;
    }
    const bool directory = IsDirectory(out);
    if (!directory && options.files.size() > 1)
      return option + ": writes one FILE's scene unless OUT is a directory, and " +
             std::to_string(options.files.size()) + " FILEs were given";
    if (!directory) continue;
    // One name per input in the directory, each written by one input only.
    std::map<std::string, std::string> writers;
    for (const std::string& file : options.files) {
      if (OutputStem(file).empty())
        return option + ": '" + file + "' has no file name to name its output in '" + out + "' after";
      const std::string path = OptionsFor(options, file).*kind.path;
      const auto [writer, added] = writers.emplace(path, file);
      if (!added && writer->second != file)
        return option + ": '" + writer->second + "' and '" + file + "' would both write '" + path + "'";
    }
  }
  // Every output against the inputs and the other outputs.
  std::vector<HostOutput> outputs = PlannedOutputs(options);
  const std::vector<OutputProblem> overlaps = OverlappingOutputs(outputs, options.files);
  return overlaps.empty() ? std::string() : overlaps[0].subject + ": " + overlaps[0].reason;
}
