// ply_bench - whole ostrel processes on generated models, timed beside a read-only baseline, a fixed-layout
// floor reader and Assimp.
//
// For each model and encoding the file is read once to warm the page cache and
// ostrel runs once unmeasured; then each round runs ostrel and the baseline in
// turn, so that drift in the machine's speed touches both alike. On the
// triangle models the floor reader runs in each round too, right before or
// right after ostrel by turns, and its column is the median of the rounds'
// ratios ostrel / floor, each of two neighbouring runs. Assimp's
// runs follow in a block of their own. Its seconds of work and its large heap
// would otherwise decide how much of the memory the next program faults in
// the kernel still holds, which on a virtual machine that hands free memory
// back to its host costs more than the parse. Medians are reported.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ModelGenerator.h"
#include "ProcessTimer.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Defaults that the command line replaces. The PLY_BENCH_ macros are program paths supplied by the
// build, and the help text shows them through capture_default_str.
struct BenchOptions {
  std::string directory = "/tmp/ply_bench";
  double scale = 1;
  int runs = 7;
  std::vector<std::string> models{"torus", "torus_xyz", "quads", "mixed"};
  std::vector<std::string> encodings{"ascii", "le", "be"};
  std::string ostrel = PLY_BENCH_OSTREL;
  std::string readAndSum = PLY_BENCH_READ_AND_SUM;
  std::string floor = PLY_BENCH_FLOOR;
  std::string assimp = PLY_BENCH_ASSIMP_IMPORT;  // empty when Assimp was not found at configure time
};

// One program's runs on one file.
double Median(std::vector<double> values) {
  // The argument is a copy, so the sort leaves the caller's run order alone. An even count
  // averages the two middle values: 3, 1, 2, 10 gives 2.5. The list must not be empty, or middle -
  // 1 would wrap; callers check Valid or FloorValid first.
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Collects one program's runs on one file. Failed runs are counted but leave no time, so a quick
// crash cannot pull a median down.
struct Timings {
  std::vector<double> milliseconds;  // of the runs that succeeded
  long peakKiB = 0;
  int failures = 0;
  int lastFailure = 0;  // exit status of the last failed run; -1 when it could not be started

  void Add(const ProcessRun& run) {
    if (!run.Succeeded()) {
      ++failures;
      lastFailure = run.started ? run.exitStatus : -1;
      return;
    }
    milliseconds.push_back(run.milliseconds);
    peakKiB = std::max(peakKiB, run.peakKiB);
  }
  // One failure, even in the warm-up, withholds all figures of this program for the row. It is
  // also the precondition of Median and Minimum, which need at least one time.
  bool Valid() const { return failures == 0 && !milliseconds.empty(); }
  // The :: is needed because the member's own name hides the free function.
  double Median() const { return ::Median(milliseconds); }
  double Minimum() const { return *std::min_element(milliseconds.begin(), milliseconds.end()); }
  double PeakMiB() const { return double(peakKiB) / 1024.0; }
};

// An aggregate that main fills by position, so a field added or moved here has to be matched in
// that initializer.
struct Row {
  ModelKind model;
  ModelEncoding encoding;
  std::string path;
  double mebibytes = 0;
  Timings ostrel, baseline, assimp, floor;
  bool hasAssimp = false;
  std::vector<double> floorRatios;  // ostrel / floor of each round in which both succeeded
  std::string Name() const { return std::string(ModelName(model)) + " " + EncodingLabel(encoding); }
  bool HasFloor() const { return IsTriangleModel(model); }
  // Stricter than floor.Valid(): the ratio needs both programs without failures and at least one
  // round in which they ran side by side.
  bool FloorValid() const { return ostrel.Valid() && floor.Valid() && !floorRatios.empty(); }
};

struct Column {
  const char* title;
  int width;
};

// Model and encoding left-aligned, numbers right-aligned under their titles.
const Column kColumns[] = {{"model", 9},       {"encoding", 9},   {"MiB", 7},       {"ostrel ms", 9},
                           {"min ms", 8},      {"MiB/s", 7},      {"base ms", 8},   {"x base", 6},
                           {"floor ms", 8},    {"x floor", 7},    {"assimp ms", 9}, {"x ostrel", 8},
                           {"ostrel MiB", 10}, {"assimp MiB", 10}};

std::string Number(double value, int precision) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", precision, value);
  return text;
}

// Cells are matched to kColumns by position, so there may be no more of them than columns. A title
// wider than its column's width widens the column, which keeps heading and numbers aligned.
void PrintRow(const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int width = std::max<int>(kColumns[i].width, int(std::strlen(kColumns[i].title)));
    // The two name columns are left-aligned, and the extra gap after the first separates them; the
    // number columns bring their own two leading spaces.
    std::printf(i < 2 ? "%-*s" : "  %*s", width, cells[i].c_str());
    if (i == 0) std::printf("  ");
  }
  std::printf("\n");
  // Shows a finished row at once even when output goes to a pipe, as measuring the next one can
  // take long.
  std::fflush(stdout);
}

void PrintHeader() {
  std::vector<std::string> titles;
  for (const Column& column : kColumns) titles.push_back(column.title);
  PrintRow(titles);
}

void PrintMeasured(const Row& row) {
  const char* failed = "fail";
  const Timings& o = row.ostrel;
  const Timings& b = row.baseline;
  const Timings& a = row.assimp;
  const Timings& f = row.floor;
  // Three marks for an absent figure: "fail" when a program ran and failed, "n/a" when there is no
  // Assimp program, "-" when the model has no floor reader.
  const std::string assimpMissing = row.hasAssimp ? failed : "n/a";
  const std::string floorMissing = row.HasFloor() ? failed : "-";
  // The cells must stay in the order of kColumns. Throughput divides MiB by seconds, so 30 MiB in
  // a median of 50 ms prints as 600. A ratio needs both of its programs valid: with ostrel failed,
  // "x ostrel" reads "fail" even if Assimp succeeded.
  PrintRow({ModelName(row.model), EncodingLabel(row.encoding), Number(row.mebibytes, 1),
            o.Valid() ? Number(o.Median(), 1) : failed, o.Valid() ? Number(o.Minimum(), 1) : failed,
            o.Valid() ? Number(row.mebibytes / (o.Median() / 1000.0), 0) : failed,
            b.Valid() ? Number(b.Median(), 1) : failed,
            o.Valid() && b.Valid() ? Number(o.Median() / b.Median(), 2) : failed,
            f.Valid() ? Number(f.Median(), 1) : floorMissing,
            row.FloorValid() ? Number(Median(row.floorRatios), 2) : floorMissing,
            a.Valid() ? Number(a.Median(), 1) : assimpMissing,
            a.Valid() && o.Valid() ? Number(a.Median() / o.Median(), 2) : assimpMissing,
            o.Valid() ? Number(o.PeakMiB(), 1) : failed, a.Valid() ? Number(a.PeakMiB(), 1) : assimpMissing});
}

// Compares with ModelName, so the accepted spellings are those in the table and file names. The
// list of candidates is what --models admits, and a model added here belongs in that option's help
// too. kind is left unset when nothing matches.
bool ParseModel(const std::string& name, ModelKind& kind) {
  for (ModelKind candidate : {MODEL_TORUS, MODEL_TORUS_XYZ, MODEL_QUADS, MODEL_MIXED, MODEL_SPLATS}) {
    if (name == ModelName(candidate)) {
      kind = candidate;
      return true;
    }
  }
  return false;
}

// Takes the short option form, the label from the table and, for the binary encodings, the name
// from the PLY format line. The encoding stays untouched when the result is false.
bool ParseEncoding(const std::string& name, ModelEncoding& encoding) {
  if (name == "ascii") {
    encoding = ENCODING_ASCII;
  } else if (name == "le" || name == "binary_le" || name == "binary_little_endian") {
    encoding = ENCODING_LITTLE_ENDIAN;
  } else if (name == "be" || name == "binary_be" || name == "binary_big_endian") {
    encoding = ENCODING_BIG_ENDIAN;
  } else {
    return false;
  }
  return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Turns a program's failures into one line for the end of the report. runs is the number of
// attempts including any warm-up, so two failures with seven rounds read "2 of 8 runs". Only the
// last exit status is kept. Text beyond 511 characters is cut.
std::string Describe(const char* program, const Row& row, const Timings& timings, int runs) {
  char text[512];
  if (timings.lastFailure < 0) {
    std::snprintf(text, sizeof text, "%s could not be run on %s (%s)", program, row.path.c_str(),
                  row.Name().c_str());
  } else {
    std::snprintf(text, sizeof text, "%s failed on %s (%s): exit status %d in %d of %d runs", program,
                  row.path.c_str(), row.Name().c_str(), timings.lastFailure, timings.failures, runs);
  }
  return text;
}

// The worst (highest) or best (lowest) of a ratio over the rows that have it.
struct Extreme {
  double value = 0;
  std::string where;
  bool found = false;
  // The first offer is taken whatever its value, since the initial 0 would otherwise win each
  // search for a minimum. Ties keep the earlier row. One Extreme must be given the same highest on
  // all calls.
  void Offer(double candidate, const std::string& name, bool highest) {
    if (!found || (highest ? candidate > value : candidate < value))
      value = candidate, where = name, found = true;
  }
  std::string Text(const char* unit) const {
    return found ? Number(value, 2) + unit + " (" + where + ")" : std::string("n/a");
  }
};

}  // namespace

// Checks the options and programs, generates all models, measures row by row, then sums up. The
// exit status is 0 when all runs succeeded, 1 when any run failed, and 2 when the options, a
// program path or the generation stopped the benchmark before measuring.
int main(int argc, char** argv) {
  BenchOptions options;
  CLI::App app(
      "Times whole ostrel processes on generated PLY models against a read-and-sum baseline, a fixed-layout "
      "floor reader and Assimp.",
      "ply_bench");
  app.add_option("--dir", options.directory, "Where the generated models are cached")
      ->type_name("DIR")
      ->capture_default_str();
  // The upper limit of 400 means 400,000,000 torus vertices, below the 1e9 at which ShapeModel
  // throws.
  app.add_option("--scale", options.scale, "Size factor of the models (1: a 1,000,000-vertex torus)")
      ->check(CLI::Range(0.0001, 400.0))
      ->capture_default_str();
  app.add_option("--runs", options.runs, "Rounds per model and encoding")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--models", options.models, "Models, comma-separated: torus, torus_xyz, quads, mixed, splats")
      ->type_name("LIST")
      ->delimiter(',')
      ->capture_default_str();
  app.add_option("--encodings", options.encodings, "Encodings, comma-separated: ascii, le, be")
      ->type_name("LIST")
      ->delimiter(',')
      ->capture_default_str();
  app.add_option("--ostrel", options.ostrel, "The ostrel to time")->type_name("PATH")->capture_default_str();
  app.add_option("--read-and-sum", options.readAndSum, "The baseline program")
      ->type_name("PATH")
      ->capture_default_str();
  app.add_option("--floor", options.floor, "The fixed-layout floor reader")
      ->type_name("PATH")
      ->capture_default_str();
  app.add_option("--assimp", options.assimp, "The Assimp import program; empty for none")
      ->type_name("PATH")
      ->capture_default_str();

  // Names are converted inside the try block, so an unknown model or encoding ends through the
  // same CLI error path, with its message and status 2, as a malformed option.
  std::vector<ModelKind> models;
  std::vector<ModelEncoding> encodings;
  try {
    app.parse(argc, argv);
    for (const std::string& name : options.models) {
      ModelKind kind;
      if (!ParseModel(name, kind)) throw CLI::ValidationError("--models", "unknown model: " + name);
      models.push_back(kind);
    }
    for (const std::string& name : options.encodings) {
      ModelEncoding encoding;
      if (!ParseEncoding(name, encoding))
        throw CLI::ValidationError("--encodings", "unknown encoding: " + name);
      encodings.push_back(encoding);
    }
  } catch (const CLI::ParseError& e) {
    // Help is an answer, not an error.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // Checked before generation, so that a wrong path does not surface only after large files have
  // been written. Empty paths are skipped, which is how an empty --assimp switches Assimp off.
  // access takes the path as given and does not search PATH.
  for (const std::string* program : {&options.ostrel, &options.readAndSum, &options.floor, &options.assimp}) {
    if (!program->empty() && access(program->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "ply_bench: cannot run %s\n", program->c_str());
      return 2;
    }
  }
  const bool hasAssimp = !options.assimp.empty();

  std::printf("ostrel:       %s\nbaseline:     %s\nfloor:        %s\nassimp:       %s\n",
              options.ostrel.c_str(), options.readAndSum.c_str(), options.floor.c_str(),
              hasAssimp ? options.assimp.c_str() : "n/a");
  std::printf("models in %s, scale %g, %d runs each\n\n", options.directory.c_str(), options.scale,
              options.runs);

  // Every file first, so that the table below is not interrupted by writing.
  std::vector<Row> rows;
  const auto generationStart = std::chrono::steady_clock::now();
  try {
    for (ModelKind kind : models) {
      // One shape serves all encodings of a model, so its rows hold the same mesh and can be
      // compared. ShapeModel and ProvideModel report errors by throwing, and the handler below
      // turns them into status 2.
      const ModelShape shape = ShapeModel(kind, options.scale);
      for (ModelEncoding encoding : encodings) {
        const ModelFile file = ProvideModel(options.directory, shape, encoding);
        // The four empty braces are the timings in declaration order: ostrel, baseline, assimp,
        // floor. The last one is the list of floor ratios.
        Row row{kind, encoding, file.path, double(file.bytes) / kMiB, {}, {}, {}, {}, hasAssimp, {}};
        std::printf("%-9s %-9s  %9lld vertices  %9lld faces  %8.1f MiB  ", ModelName(kind),
                    EncodingLabel(encoding), static_cast<long long>(shape.vertices),
                    static_cast<long long>(shape.faces), row.mebibytes);
        if (file.generated) {
          std::printf("generated in %.1f s\n", file.seconds);
        } else {
          std::printf("cached\n");
        }
        std::fflush(stdout);
        rows.push_back(row);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ply_bench: %s\n", e.what());
    return 2;
  }
  const double generationSeconds = SecondsSince(generationStart);
  std::printf("models ready in %.1f s\n\n", generationSeconds);

  std::printf(
      "times: medians of %d runs (min ms: ostrel's fastest); x base = ostrel / read-and-sum; "
      "x floor = median of the rounds' ostrel / floor reader (triangle models); "
      "x ostrel = Assimp / ostrel; MiB columns at the end: peak resident memory\n",
      options.runs);
  PrintHeader();
  const auto measurementStart = std::chrono::steady_clock::now();
  std::vector<std::string> failures;
  for (Row& row : rows) {
    // Both warm-up runs are recorded only when they fail. Their times would include reading from
    // disk, but a failure has to count, and it then marks the program as failed for the whole row.
    const ProcessRun warm = RunProcess({options.readAndSum, row.path});
    if (!warm.Succeeded()) row.baseline.Add(warm);
    const ProcessRun warmOstrel = RunProcess({options.ostrel, "--quiet", row.path});
    if (!warmOstrel.Succeeded()) row.ostrel.Add(warmOstrel);
    // The floor reads what ostrel keeps: the normals and colours where the model has them.
    std::vector<std::string> floorCommand{options.floor, row.path};
    // Goes in after the program name and before the path, giving floor, --attributes, path.
    // Without it the torus ratio would compare a reader of bare positions with an ostrel that also
    // keeps normals and colours.
    if (row.model == MODEL_TORUS) floorCommand.insert(floorCommand.begin() + 1, "--attributes");
    if (row.HasFloor()) {
      const ProcessRun warmFloor = RunProcess(floorCommand);
      if (!warmFloor.Succeeded()) row.floor.Add(warmFloor);
    }
    for (int round = 0; round < options.runs; ++round) {
      // Odd rounds run the floor first, so neither program holds the same place throughout. With
      // the default of 7 rounds ostrel goes first in four and the floor in three.
      const bool floorFirst = row.HasFloor() && round % 2 == 1;
      // Stays default-constructed on models without a floor reader and is not added to the row
      // there.
      ProcessRun floorRun;
      if (floorFirst) floorRun = RunProcess(floorCommand);
      const ProcessRun ostrelRun = RunProcess({options.ostrel, "--quiet", row.path});
      if (row.HasFloor() && !floorFirst) floorRun = RunProcess(floorCommand);
      row.ostrel.Add(ostrelRun);
      if (row.HasFloor()) {
        row.floor.Add(floorRun);
        // Pairs the two times of this very round, so a slow spell of the machine largely cancels
        // in the quotient: 60 ms against 40 ms and 90 ms against 60 ms both give 1.5. A round with
        // a failure adds no ratio.
        if (ostrelRun.Succeeded() && floorRun.Succeeded())
          row.floorRatios.push_back(ostrelRun.milliseconds / floorRun.milliseconds);
      }
      row.baseline.Add(RunProcess({options.readAndSum, row.path}));
    }
    // No warm-up here, as the file has been read many times by now. That is why Assimp's failures
    // are counted against runs below, and those of the other programs against runs + 1.
    for (int round = 0; hasAssimp && round < options.runs; ++round)
      row.assimp.Add(RunProcess({options.assimp, row.path}));
    PrintMeasured(row);
    if (row.ostrel.failures) failures.push_back(Describe("ostrel", row, row.ostrel, options.runs + 1));
    if (row.baseline.failures)
      failures.push_back(Describe("read_and_sum", row, row.baseline, options.runs + 1));
    if (row.floor.failures) failures.push_back(Describe("floor_reader", row, row.floor, options.runs + 1));
    if (row.assimp.failures) failures.push_back(Describe("assimp_import", row, row.assimp, options.runs));
  }
  const double measurementSeconds = SecondsSince(measurementStart);

  // Sums up over all rows. ASCII and binary keep separate worst cases against the baseline, and
  // rows where ostrel failed are left out entirely, as each figure here involves it.
  Extreme binaryRatio, asciiRatio, floorRatio, ostrelPeak, assimpRatio;
  for (const Row& row : rows) {
    if (!row.ostrel.Valid()) continue;
    const std::string name = row.Name();
    if (row.baseline.Valid()) {
      Extreme& ratio = row.encoding == ENCODING_ASCII ? asciiRatio : binaryRatio;
      ratio.Offer(row.ostrel.Median() / row.baseline.Median(), name, true);
    }
    if (row.FloorValid()) floorRatio.Offer(Median(row.floorRatios), name, true);
    ostrelPeak.Offer(row.ostrel.PeakMiB(), name, true);
    // Takes the lowest ratio, because a small Assimp / ostrel means a small lead: of 8 and 5 the
    // summary names the 5.
    if (row.assimp.Valid()) assimpRatio.Offer(row.assimp.Median() / row.ostrel.Median(), name, false);
  }
  std::printf("\nworst ostrel / read-and-sum: binary %s, ascii %s\n", binaryRatio.Text("x").c_str(),
              asciiRatio.Text("x").c_str());
  std::printf("worst ostrel / floor:        %s\n", floorRatio.Text("x").c_str());
  std::printf("max ostrel peak memory:      %s\n", ostrelPeak.Text(" MiB").c_str());
  std::printf("min Assimp / ostrel:         %s\n", assimpRatio.Text("x").c_str());
  std::printf("generation %.1f s, measurement %.1f s\n", generationSeconds, measurementSeconds);

  // Repeated after the summary, where failures are easier to find than as "fail" cells in a long
  // table, and with the path and exit status the table has no room for.
  for (const std::string& failure : failures) std::printf("FAILED: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}
