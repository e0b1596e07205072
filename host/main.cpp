// ostrel - the command-line host: reads PLY files through the PLY add-on and shows or exports the scenes.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <string>

#include "Host.h"

namespace {

// "WxH": two whole numbers of pixels, each from 1 to the renderer's limit.
// Returns CLI11's error text; empty when the size was taken.
std::string ParseSize(const std::string& text, HostOptions& options) {
  const std::string wrong = "is not WxH with each side from 1 to " + std::to_string(RenderSettings::kMaxSide);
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

// One of the PLY encodings' words. Returns CLI11's error text; empty when the
// encoding was taken.
std::string ParseEncoding(const std::string& text, HostOptions& options) {
  for (PlyFormat format : {PLY_FORMAT_ASCII, PLY_FORMAT_BINARY_LITTLE_ENDIAN, PLY_FORMAT_BINARY_BIG_ENDIAN}) {
    if (text == PlyFormatWord(format)) {
      options.plyFormat = format;
      return {};
    }
  }
  return "is not ascii, binary_little_endian or binary_big_endian";
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  CLI::App app("Reads PLY files through the parser add-ons and prints what the reader echoes, then a summary "
               "of each scene.",
               "ostrel");
  app.add_option("FILE", options.files, "PLY files to read");
  app.add_flag("--add-ons", options.listAddOns, "List the loaded add-ons instead of reading files");
  app.add_option("--add-on", options.addOns,
                 "Load this add-on instead of those installed in add-ons/ beside ostrel (repeatable)")
      ->type_name("PATH")
      // One path per --add-on, so that the files after it stay files.
      ->allow_extra_args(false);
  auto* identify = app.add_flag("--identify", options.identify, "Only tell whether each file is PLY");
  app.add_flag("-q,--quiet", options.quiet, "Silence the reader's output: no echo lines, no summary");
  app.add_option("--obj", options.objPath, "Write the object \"main\" of the scene as Wavefront OBJ")
      ->type_name("OUT")
      ->excludes(identify);
  auto* ply = app.add_option("--ply", options.plyPath, "Write the object \"main\" of the scene as a PLY file")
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
                             "Draw the scene, as seen from the fixed viewpoint, into a PNG image")
                  ->type_name("OUT")
                  ->excludes(identify);
  std::string size = std::to_string(options.render.width) + "x" + std::to_string(options.render.height);
  app.add_option("--size", size, "The image's width and height in pixels")
      ->type_name("WxH")
      ->capture_default_str()
      ->check([&](const std::string& text) { return ParseSize(text, options); })
      ->needs(png);
  app.set_version_flag("--version", "ostrel " OSTREL_VERSION);
  app.footer("Exit status: 0 when every file was read in full, 1 when any file was not PLY or could not be "
             "read or an output could not be written, 2 for a usage error, 3 when no file failed but one ended "
             "inside its data (what was read in full is kept and written).");

  try {
    app.parse(argc, argv);
    if (options.files.empty() && !options.listAddOns) throw CLI::RequiredError("FILE");
    if (!options.objPath.empty() && options.files.size() > 1)
      throw CLI::ValidationError("--obj", "writes one file's object: give one FILE");
    if (!options.plyPath.empty() && options.files.size() > 1)
      throw CLI::ValidationError("--ply", "writes one file's object: give one FILE");
    if (!options.pngPath.empty() && options.files.size() > 1)
      throw CLI::ValidationError("--png", "draws one file's scene: give one FILE");
  } catch (const CLI::ParseError& e) {
    // Help and version are answers, not errors.
    return app.exit(e) == 0 ? EXIT_ALL_READ : EXIT_USAGE;
  }
  return RunHost(options);
}
