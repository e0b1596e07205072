// ostrel - what the host does with its options: load add-ons, then list them, identify or read files.
#include "Host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <unistd.h>

#include "AtomicFile.h"
#include "DocumentExport.h"
#include "DrawExtrasOf.h"
#include "HeaderOutline.h"
#include "HtmlPage.h"
#include "InstalledAddOns.h"
#include "JsonReport.h"
#include "KAVaddOnImage.h"
#include "KAVbinParser.h"
#include "MtlFile.h"
#include "ObjWriter.h"
#include "OutputCheck.h"
#include "OutputNames.h"
#include "PlyWriter.h"
#include "PngFile.h"
#include "SceneRenderer.h"
#include "StandardOutput.h"
#include "TerminalProgress.h"
#include "pScene.h"

namespace {

// The status of a parser's hooks for an input it does not take.
constexpr std::int32_t kNotAccepted = 5;

using AddOns = std::vector<std::unique_ptr<KAVaddOnImage>>;

// The run's --json report; null without --json.
JsonReport* jsonReport = nullptr;
// Where the report and an OUT of "-" go: stdout, moved away from the
// add-ons' own lines when the run writes either (TakeStandardOutput).
std::FILE* documentOutput = stdout;

// Every error line goes through here, after the reader's pending text, so
// that the two streams stay in order on a terminal.
void Error(KAVbufferedOutput& output, const std::string& subject, const std::string& reason) {
  output.Flush();
  std::fprintf(stderr, "ostrel: %s: %s\n", subject.c_str(), reason.c_str());
  if (jsonReport) jsonReport->Message(subject, reason);
}

bool LoadAddOns(const HostOptions& options, AddOns& addOns, KAVbufferedOutput& output) {
  std::vector<std::string> paths = options.addOns;
  if (paths.empty()) {
    std::string directory = InstalledAddOnDirectory(), error;
    paths = KAVaddOnImage::FilesIn(directory, error);
    if (paths.empty()) {
      Error(output, directory, error.empty() ? "no add-on installed" : error);
      return false;
    }
  }
  bool allLoaded = true;
  for (const std::string& path : paths) {
    std::string error;
    if (std::unique_ptr<KAVaddOnImage> addOn = KAVaddOnImage::Load(path, error))
      addOns.push_back(std::move(addOn));
    else {
      Error(output, path, error);
      allLoaded = false;
    }
  }
  // Installed add-ons that fail are reported and passed by; one named on the
  // command line must load.
  return !addOns.empty() && (allLoaded || options.addOns.empty());
}

// What a person is told of a failure of the framework (an errno value).
std::string FailureReason(int code) { return code == ENOMEM ? "out of memory" : std::strerror(code); }

void ListAddOns(const AddOns& addOns) {
  for (const auto& addOn : addOns) {
    const KAVaddOnIdentity& identity = addOn->Identity();
    std::printf("%s\n  name: %s\n  description: %s\n  number: %d\n", addOn->Path().c_str(), identity.name,
                identity.description, int(identity.number));
  }
}

// A parser bound to the file; null, with the reason reported, when the add-on
// cannot make one or the file cannot be opened.
std::unique_ptr<KAVparser> Bind(const KAVaddOnImage& addOn, const std::string& file,
                                KAVtextBufferedOutput& output, KAVappliInterface* appli) {
  std::unique_ptr<KAVparser> parser(addOn.NewParser(&output, appli));
  if (!parser) {
    Error(output, file, "out of memory");
    return nullptr;
  }
  if (parser->SetInput(entry_ref(file), 0) != 0) {
    // The binary parser says why; other parsers give a status only.
    auto* binary = dynamic_cast<KAVbinParser*>(parser.get());
    Error(output, file, binary && *binary->InputError() ? binary->InputError() : "cannot be opened");
    return nullptr;
  }
  return parser;
}

// 0 when the file is PLY, 1 when it is not or cannot be opened or read.
int IdentifyFile(const AddOns& addOns, const std::string& file, KAVtextBufferedOutput& output) {
  for (const auto& addOn : addOns) {
    std::unique_ptr<KAVparser> parser = Bind(*addOn, file, output, nullptr);
    if (!parser) return EXIT_SOME_FAILED;
    const std::int32_t status = parser->Identify();
    // A header cut off by a failed read is no answer either way.
    if (parser->Failure()) {
      Error(output, file, FailureReason(parser->Failure()));
      return EXIT_SOME_FAILED;
    }
    if (status == 0) {
      output.Flush();
      std::printf("%s: ply\n", file.c_str());
      return EXIT_ALL_READ;
    }
    // A compressed file damaged before its header could be told apart is
    // no answer either: the damage is, as when the file is read.
    const std::string damage = parser->InputDamage();
    if (!damage.empty()) {
      Error(output, file, damage);
      return EXIT_SOME_FAILED;
    }
  }
  output.Flush();
  std::printf("%s: not ply\n", file.c_str());
  return EXIT_SOME_FAILED;
}

// The scene's object "main", or null (reported) when it has none.
const pObject* MainObject(const pScene& scene, const std::string& file, KAVbufferedOutput& output) {
  for (std::int32_t i = 0; i < scene.objects.CountItems(); ++i)
    if (scene.objects[i]->name == "main") return scene.objects[i];
  Error(output, file, "the scene has no object \"main\" to write");
  return nullptr;
}

// Writes the output at `path`: `write` fills the stream, and the file
// replaces what was at `path` only once complete (see AtomicFile), so a
// failure leaves the earlier file as it was. False, with the reason reported
// against the path, when the file cannot be made, written or put in place.
// (An output that is standard output would be written in place here,
// without the temporary file.)
template <typename Write>
bool WriteOutput(const std::string& path, KAVbufferedOutput& output, Write write) {
  // A write to standard output that fails is told once, as the run ends.
  if (IsStandardOutput(path)) {
    write(documentOutput);
    return true;
  }
  AtomicFile file;
  if (!file.Open(path)) {
    Error(output, path, FailureReason(errno));
    return false;
  }
  if (!write(file.Stream())) {
    const int code = errno;
    file.Abandon();
    Error(output, path, FailureReason(code));
    return false;
  }
  if (!file.Commit()) {
    Error(output, path, FailureReason(errno));
    return false;
  }
  return true;
}

bool ExportObj(const pScene& scene, const HostOptions& options, const std::string& file, KAVbufferedOutput& output) {
  const pObject* main = MainObject(scene, file, output);
  if (!main) return false;
  // A texture named by the file is written as a material library beside
  // the OBJ, named after it, never after anything in the file.
  const std::string mtlPath = MtlPathFor(options.objPath);
  ObjDocumentExtras extras = ObjExtrasOf(scene, std::filesystem::path(mtlPath).filename().string());
  if (!extras.obj.mtlFile.empty() && IsStandardOutput(options.objPath)) {
    // Standard output has no folder to put the library beside.
    Error(output, options.objPath, "the material library is not written: the OBJ goes to standard output");
    extras.obj.mtlFile.clear();
  } else if (!extras.obj.mtlFile.empty()) {
    // Checked as the last output, so that only its own overlaps are found.
    std::vector<HostOutput> outputs = options.Outputs();
    outputs.push_back(HostOutput{"the material library", mtlPath});
    std::string overlap;
    for (const OutputProblem& problem : OverlappingOutputs(outputs, options.files))
      if (problem.subject == outputs.back().option) overlap = problem.reason;
    if (!overlap.empty()) {
      Error(output, options.objPath, "the material library is not written: " + overlap);
      extras.obj.mtlFile.clear();
    } else if (!WriteOutput(mtlPath, output, [&](std::FILE* out) { return WriteMtl(extras.texture, out); })) {
      return false;
    }
  }
  ObjCounts counts;
  auto write = [&](std::FILE* out) { return WriteObj(*main, extras.obj, out, counts); };
  if (!WriteOutput(options.objPath, output, write)) return false;
  if (counts.skipped)
    Error(output, options.objPath,
          std::to_string(counts.skipped) + (counts.skipped == 1 ? " face" : " faces") +
              " left out: OBJ cannot hold faces without vertices or with a vertex the object does not have");
  const std::string notWritten = ObjNotWritten(scene, extras);
  if (!notWritten.empty()) Error(output, options.objPath, "not written: " + notWritten);
  return true;
}

bool ExportPly(const pScene& scene, const HostOptions& options, const std::string& file,
               KAVbufferedOutput& output) {
  const pObject* main = MainObject(scene, file, output);
  if (!main) return false;
  // What PLY cannot hold is refused before the file is made.
  const std::string problem = PlyExportProblem(scene);
  if (!problem.empty()) {
    Error(output, options.plyPath, "not written: " + problem);
    return false;
  }
  std::string error;
  auto write = [&](std::FILE* out) {
    error = WriteScenePly(scene, *main, options.plyFormat, out);
    return error.empty();
  };
  return WriteOutput(options.plyPath, output, write);
}

// The image's camera and the page's viewer look at the unit sphere: a scene
// its add-on did not fit into it is fitted here.
void FitIntoUnitSphere(pScene& scene) {
  if (scene.prepared) return;
  pSphere unitSphere(pPoint3(0, 0, 0), 1);
  scene.Preprocess(&unitSphere, nullptr, 0, 1);
}

// Draws the scene into the image. A scene with nothing to draw still gets
// its image, of the scene colour alone, and a line that says so.
bool ExportPng(pScene& scene, const HostOptions& options, const std::string& file, KAVbufferedOutput& output) {
  FitIntoUnitSphere(scene);
  RenderReport report;
  try {
    std::string colourError;
    const DrawExtras extras = DrawExtrasOf(scene, options.view, PointColoursFor::EveryCloud, colourError);
    if (!colourError.empty()) {
      Error(output, file, "--colour-by: " + colourError);
      return false;
    }
    RenderSettings settings = options.render;
    settings.up = options.view.up;
    const Image image = RenderScene(scene, settings, &report, &extras);
    if (!WriteOutput(options.pngPath, output, [&](std::FILE* out) { return WritePng(image, out); }))
      return false;
  } catch (const std::bad_alloc&) {
    // Whichever drawing thread ran out, the renderer has joined them all and
    // freed its working room; what failed is the image.
    Error(output, options.pngPath, "out of memory drawing the scene");
    return false;
  }
  if (!report.complete) {
    Error(output, options.pngPath,
          "drawing stopped early: the faces would cover the image more than " + std::to_string(kMaxOverdraw) +
              " times over; the image holds those drawn");
    return false;
  }
  if (report.drawn == 0) Error(output, file, "nothing to draw");
  return true;
}

// Writes the scene as one interactive page. A scene with nothing to draw
// still gets its page, and a line that says so.
bool ExportHtml(pScene& scene, const HostOptions& options, const std::string& file, const KAVparser& parser,
                KAVbufferedOutput& output) {
  FitIntoUnitSphere(scene);
  // The page is made whole before its file is opened: a failure to make it
  // leaves no file behind.
  std::unique_ptr<HtmlPage> page;
  try {
    // The header as the reader read it: a pipe cannot be read again, nor a
    // compressed file as it lies on disk.
    std::string colourError;
    DrawExtras extras = DrawExtrasOf(scene, options.view, PointColoursFor::SplatsOnly, colourError);
    if (!colourError.empty()) {
      Error(output, file, "--colour-by: " + colourError);
      return false;
    }
    page.reset(new HtmlPage(scene, std::filesystem::path(file).filename().string(),
                            OutlineHeader(parser.InputStart(HeaderOutline::kMaxBytes)), 0, std::move(extras),
                            options.view));
  } catch (const std::bad_alloc&) {
    Error(output, options.htmlPath, "out of memory making the page");
    return false;
  }
  if (!WriteOutput(options.htmlPath, output, [&](std::FILE* out) { return page->Write(out); })) return false;
  if (page->Drawn() == 0) Error(output, file, "nothing to draw");
  return true;
}

// Reads the file with the first add-on that takes it, then writes the
// outputs asked for. EXIT_ALL_READ when it was read in full and every output
// written; EXIT_CUT_SHORT when the input ended inside its data (reported)
// but the outputs were written; EXIT_SOME_FAILED otherwise: a file whose
// reading failed is reported with the reason and nothing of it is exported.
int ReadFile(const AddOns& addOns, const std::string& file, const HostOptions& options,
             KAVtextBufferedOutput& output, TerminalProgress* progress) {
  for (const auto& addOn : addOns) {
    std::unique_ptr<KAVparser> parser = Bind(*addOn, file, output, progress);
    if (!parser) return EXIT_SOME_FAILED;
    parser->SetThreads(options.threads);
    if (progress) progress->Begin(file);
    std::int32_t status = parser->Parse();
    if (progress) progress->End();
    if (jsonReport) jsonReport->Header(ParseFileHeader(parser->InputStart(FileHeader::kMaxBytes)));
    if (status == KAV_PARSE_FAILED) {
      Error(output, file, FailureReason(parser->Failure()));
      return EXIT_SOME_FAILED;
    }
    // A compressed file damaged before its header ended is no PLY file for
    // any add-on: the damage is the answer.
    const std::string damage = parser->InputDamage();
    if (status == kNotAccepted && !damage.empty()) {
      Error(output, file, damage);
      return EXIT_SOME_FAILED;
    }
    if (status == kNotAccepted) continue;
    if (status != 0) {
      Error(output, file, "the add-on gave status " + std::to_string(status));
      return EXIT_SOME_FAILED;
    }
    // The scene is the host's once taken out of the result slot.
    std::unique_ptr<pScene> scene(static_cast<pScene*>(parser->result));
    parser->result = nullptr;
    output.Flush();
    if (!scene) {
      Error(output, file, "the add-on made no scene");
      return EXIT_SOME_FAILED;
    }
    // The reader's warning is reader output, silenced by --quiet; this line
    // is not.
    std::string incomplete = parser->Incomplete();
    if (!damage.empty()) incomplete = incomplete.empty() ? damage : incomplete + " (" + damage + ")";
    const bool cutShort = !incomplete.empty();
    if (cutShort) Error(output, file, incomplete + "; what was read in full is kept");
    if (jsonReport) jsonReport->Read(*scene, incomplete);
    if (!options.objPath.empty() && !ExportObj(*scene, options, file, output)) return EXIT_SOME_FAILED;
    if (!options.plyPath.empty() && !ExportPly(*scene, options, file, output)) return EXIT_SOME_FAILED;
    if (!options.pngPath.empty() && !ExportPng(*scene, options, file, output)) return EXIT_SOME_FAILED;
    if (!options.htmlPath.empty() && !ExportHtml(*scene, options, file, *parser, output))
      return EXIT_SOME_FAILED;
    return cutShort ? EXIT_CUT_SHORT : EXIT_ALL_READ;
  }
  if (jsonReport) jsonReport->NotPly();
  Error(output, file, "not a PLY file");
  return EXIT_SOME_FAILED;
}

// Standard output that could not be written fails the run like a file that
// could not be read: what it should have carried is lost. Returns the status
// to exit with.
int FinishOutput(KAVbufferedOutput& output, int status) {
  // The output stream keeps the reason of its own writes; the host's answers
  // are printed around it, and only the last flush can still tell theirs.
  errno = 0;
  output.Flush();
  if (jsonReport) jsonReport->Write(documentOutput, status);
  if (documentOutput != stdout) std::fflush(documentOutput);
  if (!output.WriteError() && !std::ferror(stdout) && !std::ferror(documentOutput)) return status;
  const int code = output.WriteError() ? output.WriteError() : errno;
  std::fprintf(stderr, "ostrel: standard output: %s\n", code ? std::strerror(code) : "cannot be written");
  return EXIT_SOME_FAILED;
}

}  // namespace

int RunHost(const HostOptions& options) {
  std::unique_ptr<JsonReport> report;
  if (options.json) report.reset(new JsonReport("ostrel " OSTREL_VERSION));
  struct Reporting {
    ~Reporting() { jsonReport = nullptr; }
  } reporting;
  jsonReport = report.get();
  if (WritesStandardOutput(options)) documentOutput = TakeStandardOutput();
  KAVtextBufferedOutput output(stdout);
  output.SetSilent(options.quiet);

  // Progress is for a person watching a terminal, never for pipes or files.
  std::unique_ptr<TerminalProgress> progress;
  if (!options.quiet && !options.identify && ::isatty(STDERR_FILENO)) {
    // Held back until each redraw, the reader's lines cannot land inside
    // the progress line.
    if (::isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    progress.reset(new TerminalProgress(stderr, output));
  }

  // An output that cannot be written fails the run before any file is read.
  if (!options.listAddOns && !options.identify) {
    const std::vector<OutputProblem> problems = UnwritableOutputs(PlannedOutputs(options));
    for (const OutputProblem& problem : problems) Error(output, problem.subject, problem.reason);
    if (!problems.empty()) return FinishOutput(output, EXIT_SOME_FAILED);
  }

  AddOns addOns;
  if (!LoadAddOns(options, addOns, output)) return FinishOutput(output, EXIT_SOME_FAILED);
  if (options.listAddOns) {
    ListAddOns(addOns);
    return FinishOutput(output, EXIT_ALL_READ);
  }

  int status = EXIT_ALL_READ;
  for (const std::string& file : options.files) {
    int fileStatus = EXIT_SOME_FAILED;
    // Memory that runs out after the reading (in a writer, the page, an
    // error line's text) fails the file too; the output being made is
    // removed as the exception leaves, and the line is made without the heap.
    try {
      if (jsonReport) jsonReport->BeginFile(file, FileHeader());
      fileStatus = options.identify ? IdentifyFile(addOns, file, output)
                                    : ReadFile(addOns, file, OptionsFor(options, file), output, progress.get());
    } catch (const std::bad_alloc&) {
      if (progress) progress->End();
      output.Flush();
      std::fprintf(stderr, "ostrel: %s: out of memory\n", file.c_str());
    }
    if (jsonReport) jsonReport->EndFile(fileStatus);
    // A failure outweighs a file cut short, which outweighs success.
    if (fileStatus == EXIT_SOME_FAILED || status == EXIT_ALL_READ) status = fileStatus;
  }
  return FinishOutput(output, status);
}
