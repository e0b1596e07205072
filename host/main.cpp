// ostrel - the command-line host: reads PLY files through the PLY add-on and shows or exports the scenes.
#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>

#include "Host.h"
#include "KAVthreadCount.h"
#include "OutputNames.h"

namespace {

// "WxH": two whole numbers of pixels, each from 1 to the renderer's limit.
// Returns CLI11's error text, which names the value; empty when the size was taken.
std::string ParseSize(const std::string& text, HostOptions& options) {
  const std::string wrong =
      "'" + text + "' is not WxH with each side from 1 to " + std::to_string(RenderSettings::kMaxSide);
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return wrong;
  auto side = [&](const std::string& digits, std::int32_t& out) {
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    out = std::int32_t(value);
    return value >= 1 && value <= RenderSettings::kMaxSide;
  };
  if (!side(text.substr(0, x), options.render.width) || !side(text.substr(x + 1), options.render.height))
    return wrong;
  return {};
}

// "AZ,EL": the viewpoint's azimuth and elevation in degrees, plain decimal
// numbers, the azimuth from -360 to 360 and the elevation from -90 to 90.
// Returns CLI11's error text, which names the value; empty when the view was taken.
std::string ParseView(const std::string& text, HostOptions& options) {
  const std::string wrong = "'" + text + "' is not AZ,EL in degrees, with AZ from -360 to 360 and EL from -90 to 90";
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return wrong;
  auto angle = [](const std::string& digits, double limit, float& out) {
    // Digits, one point at most and a leading sign: no spaces, exponents,
    // hexadecimal or words such as "nan", which strtod would take.
    if (digits.empty() || digits.size() > 24 || digits.find_first_not_of("+-.0123456789") != std::string::npos ||
        digits.find_first_of("+-", 1) != std::string::npos)
      return false;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    out = float(value);
    return end == digits.c_str() + digits.size() && value >= -limit && value <= limit;
  };
  if (!angle(text.substr(0, comma), 360, options.render.azimuth) ||
      !angle(text.substr(comma + 1), 90, options.render.elevation))
    return wrong;
  return {};
}

// --colour-range's LO,HI: two finite numbers, LO below HI. Returns CLI11's
// error text; empty when the range was taken.
std::string ParseColourRange(const std::string& text, HostOptions& options) {
  const std::string wrong = "'" + text + "' is not LO,HI: two numbers, LO below HI";
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return wrong;
  auto number = [](const std::string& digits, double& out) {
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, out);
    return error == std::errc() && stop == end && std::isfinite(out);
  };
  ColourRange range;
  if (!number(text.substr(0, comma), range.lo) || !number(text.substr(comma + 1), range.hi) ||
      !(range.lo < range.hi))
    return wrong;
  options.view.colourRange = range;
  return {};
}

// One of the PLY encodings' words. Returns CLI11's error text; empty when the
// encoding was taken.
std::string ParseEncoding(const std::string& text, HostOptions& options) {
  for (PlyFormat format : {PLY_FORMAT_ASCII, PLY_FORMAT_BINARY_LITTLE_ENDIAN, PLY_FORMAT_BINARY_BIG_ENDIAN}) {
    if (text == PlyFormatWord(format)) {
      options.plyFormat = format;
      return {};
    }
  }
  return "'" + text + "' is not ascii, binary_little_endian or binary_big_endian";
}

// What is wrong with a command line CLI11 took, as the text after "ostrel: ";
// empty when nothing is. Only checks that concern the files to read.
std::string CommandLineError(const HostOptions& options) {
  if (options.listAddOns) return {};
  const std::vector<HostOutput> outputs = options.Outputs();
  if (options.files.empty()) {
    // "--obj model.ply": the model became the output.
    if (!outputs.empty())
      return "no FILE to read: " + std::string(outputs[0].option) + " took '" + outputs[0].path +
             "' as its OUT";
    return "no FILE to read";
  }
  return OutputPlanError(options);
}

// The threads to read with when --threads was not given: OSTREL_THREADS,
// for scripts and programs that run ostrel without choosing its options.
// Returns the error text for a value that is no count; empty otherwise.
std::string ThreadsFromEnvironment(HostOptions& options) {
  const char* text = std::getenv("OSTREL_THREADS");
  if (!text || ParseThreadCount(text, options.threads)) return {};
  return "OSTREL_THREADS: '" + std::string(text) + "' is not a number of threads from 0 to " +
         std::to_string(kKAVmostThreads);
}

// Every usage error ends here: one line on standard error, and status 2.
int UsageError(std::string message) {
  // CLI11's messages begin as sentences; within the line they do not.
  if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
      std::islower(static_cast<unsigned char>(message[1])))
    message[0] = char(std::tolower(static_cast<unsigned char>(message[0])));
  std::fprintf(stderr, "ostrel: %s\n", message.c_str());
  return EXIT_USAGE;
}

}  // namespace

// Memory that runs out before any file is read (the command line's
// parsing) ends the run as one that failed, with the reason.
int main(int argc, char** argv) try {
  // The reading, drawing and page threads share the main heap: glibc would
  // give each thread an arena of its own, 64 MiB of address space apiece,
  // so that a limit such as `ulimit -v` under which one thread reads a file
  // would make eight fail. What the threads allocate is a few buffers each.
  // MALLOC_ARENA_MAX in the environment still decides, when it is set.
  if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 1);
  HostOptions options;
  CLI::App app("Reads PLY files through the parser add-ons and prints what the reader echoes, then a summary "
               "of each scene.",
               "ostrel");
  app.add_option("FILE", options.files, "PLY files to read");
  auto* listAddOns = app.add_flag("--add-ons", options.listAddOns, "List the loaded add-ons instead of reading files");
  app.add_option("--add-on", options.addOns,
                 "Load this add-on instead of those installed with ostrel (repeatable)")
      ->type_name("PATH")
      // One path per --add-on, so that the files after it stay files.
      ->allow_extra_args(false);
  auto* identify = app.add_flag("--identify", options.identify, "Only tell whether each file is PLY");
  app.add_flag("-q,--quiet", options.quiet, "Silence the reader's output: no echo lines, no summary");
  app.add_flag("--json", options.json,
                            "Print one JSON document describing every FILE in place of the echo and summary")
                   ->excludes(identify)
                   ->excludes(listAddOns);
  std::string threads;
  auto* threadsOption =
      app.add_option("--threads", threads,
                     "Decode with N threads: 1 reads on one thread, 0 (the default) lets the reader choose")
          ->type_name("N")
          ->check([&](const std::string& text) {
            return ParseThreadCount(text.c_str(), options.threads)
                       ? std::string()
                       : "'" + text + "' is not a number of threads from 0 to " + std::to_string(kKAVmostThreads);
          });
  app.add_option("--obj", options.objPath,
                 "Write the object \"main\" of the scene as Wavefront OBJ ('-': standard output; a directory: "
                 "DIR/NAME.obj for each FILE)")
      ->type_name("OUT")
      ->excludes(identify);
  auto* ply = app.add_option("--ply", options.plyPath,
                             "Write the file back as PLY: every element, property, comment and value ('-': "
                             "standard output; a directory: DIR/NAME.ply for each FILE)")
                  ->type_name("OUT")
                  ->excludes(identify);
  std::string encoding = PlyFormatWord(options.plyFormat);
  app.add_option("--encoding", encoding,
                 "The encoding of the PLY file: ascii, binary_little_endian or binary_big_endian")
      ->type_name("ENCODING")
      ->capture_default_str()
      ->check([&](const std::string& text) { return ParseEncoding(text, options); })
      ->needs(ply);
  auto* png = app.add_option("--png", options.pngPath,
                             "Draw the scene into a PNG image, lit and smooth-shaded (a directory: DIR/NAME.png for "
                             "each FILE)")
                  ->type_name("OUT")
                  ->excludes(identify);
  std::string size = std::to_string(options.render.width) + "x" + std::to_string(options.render.height);
  app.add_option("--size", size, "The image's width and height in pixels")
      ->type_name("WxH")
      ->capture_default_str()
      ->check([&](const std::string& text) { return ParseSize(text, options); })
      ->needs(png);
  char view[32];
  std::snprintf(view, sizeof view, "%g,%g", double(options.render.azimuth), double(options.render.elevation));
  std::string viewText = view;
  app.add_option("--view", viewText,
                 "The viewpoint: degrees about +y from +z (azimuth), and above the x-z plane (elevation)")
      ->type_name("AZ,EL")
      ->capture_default_str()
      ->check([&](const std::string& text) { return ParseView(text, options); })
      ->needs(png);
  app.add_flag("--flat", options.render.flat, "Shade each face flat, showing the facets")->needs(png);
  app.add_flag("--winding", options.render.winding, "Show faces seen from behind in red")->needs(png);
  auto* html = app.add_option("--html", options.htmlPath,
                 "Write an interactive 3-D view of the scene as one self-contained HTML page ('-': standard "
                 "output; a directory: DIR/NAME.html for each FILE)")
      ->type_name("OUT")
      ->excludes(identify);
  std::string up = UpAxisWord(options.view.up);
  auto* upOption = app.add_option("--up", up, "The model's axis drawn pointing up in the image and the page: x, y, "
                                              "z, -x, -y or -z (scans are mostly z-up)")
                       ->type_name("AXIS")
                       ->capture_default_str()
                       ->check([&](const std::string& text) {
                         return ParseUpAxis(text, options.view.up)
                                    ? std::string()
                                    : "'" + text + "' is not an axis: x, y, z, -x, -y or -z";
                       });
  auto* colourBy = app.add_option("--colour-by", options.view.colourBy,
                                  "Colour the points by a scalar vertex property (intensity, confidence, label, ...): "
                                  "viridis for measures, a palette for labels of few values")
                       ->type_name("NAME");
  std::string colourRange;
  app.add_option("--colour-range", colourRange,
                 "The values --colour-by gives the first and last colour of its map (default: the values' 1st and "
                 "99th percentile)")
      ->type_name("LO,HI")
      ->check([&](const std::string& text) { return ParseColourRange(text, options); })
      ->needs(colourBy);
  app.add_flag("--html-all", options.view.htmlAll,
               "Keep every point of a large cloud in the page, instead of a uniform sample of it")
      ->needs(html);
  app.set_version_flag("--version", "ostrel " OSTREL_VERSION);
  app.footer(
      "Exit status:\n"
      "  0  every file was read in full (with --identify: every file is PLY)\n"
      "  1  a file was not PLY or could not be read, an output could not be written, or no add-on could be "
      "loaded\n"
      "  2  the command line was wrong; nothing was read\n"
      "  3  no file failed, but one ended inside its data: what was read in full is kept and written\n"
      "\n"
      "Environment:\n"
      "  OSTREL_THREADS  the decoding threads when --threads is not given, 0 to 256 as for --threads");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are answers, not errors.
    if (e.get_exit_code() == 0) return app.exit(e);
    return UsageError(e.what());
  }
  // The up axis and the colours are the image's and the page's.
  for (const CLI::Option* shown : {upOption, colourBy})
    if (shown->count() > 0 && options.pngPath.empty() && options.htmlPath.empty())
      return UsageError(shown->get_name() + " needs --png or --html");
  if (threadsOption->count() == 0)
    if (std::string error = ThreadsFromEnvironment(options); !error.empty()) return UsageError(error);
  if (std::string error = CommandLineError(options); !error.empty()) return UsageError(error);
  // The report, or an output on standard output, takes the place of the echo.
  options.quiet = options.quiet || WritesStandardOutput(options);
  return RunHost(options);
} catch (const std::bad_alloc&) {
  std::fputs("ostrel: out of memory\n", stderr);
  return EXIT_SOME_FAILED;
}
