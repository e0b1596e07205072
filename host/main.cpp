// ostrel - the command-line host: reads PLY files through the PLY add-on and shows or exports the scenes.
#include <CLI/CLI.hpp>

#include "Host.h"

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
  app.set_version_flag("--version", "ostrel " OSTREL_VERSION);
  app.footer("Exit status: 0 when every file was read, 1 when any file was not PLY or could not be read, "
             "2 for a usage error.");

  try {
    app.parse(argc, argv);
    if (options.files.empty() && !options.listAddOns) throw CLI::RequiredError("FILE");
    if (!options.objPath.empty() && options.files.size() > 1)
      throw CLI::ValidationError("--obj", "writes one file's object: give one FILE");
  } catch (const CLI::ParseError& e) {
    // Help and version are answers, not errors.
    return app.exit(e) == 0 ? EXIT_ALL_READ : EXIT_USAGE;
  }
  return RunHost(options);
}
