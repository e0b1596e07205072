// ostrel - where each input's outputs go: a file, standard output ("-"), or a folder named for several
// inputs.
#pragma once

#include <string>
#include <vector>

#include "Host.h"

// The OUT that stands for standard output.
inline bool IsStandardOutput(const std::string& path) { return path == "-"; }

// Whether the run writes a document of its own on standard output (the
// --json report, or an OUT of "-"), which then takes the echo's place.
bool WritesStandardOutput(const HostOptions& options);

// The options for reading one of the run's files: each OUT that is an
// existing directory made DIR/NAME.ext, NAME the file's name without its
// last extension and ext that of the option's format (.ply, .obj, .png,
// .html); other OUTs as given.
HostOptions OptionsFor(const HostOptions& options, const std::string& file);

// Every file the run would write, for all its inputs, standard output left
// out: what is checked before anything is read.
std::vector<HostOutput> PlannedOutputs(const HostOptions& options);

// What is wrong with the outputs the command line asks for, as the text
// after "ostrel: "; empty when nothing is. Refused: several FILEs with an
// OUT that is not a directory; standard output for two outputs, or beside
// the --json report, or for the PNG image; a directory OUT for an input
// without a file name (standard input); two inputs that would write one
// name; an output that is an input or another output.
std::string OutputPlanError(const HostOptions& options);
