// Tests - ostrel --json: one document a JSON parser reads, for every kind of file and every name a header
// holds.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/PlyWriter.h"

namespace {

using nlohmann::json;

// The run's document, or a failure when standard output holds anything else.
json Document(const OstrelRun& run) {
  json document = json::parse(run.out, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  return document;
}

// What every entry holds, whatever became of its file.
void ExpectWellFormedEntry(const json& file) {
  for (const char* member : {"path", "status", "exit_status", "format", "version", "comments", "obj_info",
                             "elements", "header_cut", "read", "bounds", "incomplete", "error", "messages"})
    EXPECT_TRUE(file.contains(member)) << member << " in " << file.dump();
  const std::string status = file["status"];
  EXPECT_TRUE(status == "read" || status == "incomplete" || status == "not_ply" || status == "failed")
      << status;
  EXPECT_EQ(file["read"].is_null(), status == "not_ply" || status == "failed") << file.dump();
  EXPECT_EQ(file["error"].is_null(), status != "not_ply" && status != "failed") << file.dump();
  EXPECT_EQ(file["incomplete"].is_null(), status != "incomplete") << file.dump();
  for (const json& element : file["elements"]) {
    EXPECT_TRUE(element["name"].is_string());
    EXPECT_TRUE(element["count"].is_null() || element["count"].is_number_integer());
    for (const json& property : element["properties"])
      EXPECT_TRUE(property["name"].is_string() && property["type"].is_string() &&
                  (property["count_type"].is_null() || property["count_type"].is_string()));
  }
}

// Every bundled file (the samples, the fuzzer's corpus and regressions) in
// one run: one entry each, in order, each with its status and exit status,
// and the run's status the worst of them.
TEST(OstrelJson, EveryBundledFileGivesAWellFormedEntry) {
  std::vector<std::string> files;
  for (const char* folder : {PLY_EXAMPLES_DIR, FUZZ_CORPUS_DIR, FUZZ_REGRESSIONS_DIR})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 40u);
  std::vector<std::string> args = {"--json"};
  args.insert(args.end(), files.begin(), files.end());
  OstrelRun run = RunOstrel(args);
  const json document = Document(run);
  EXPECT_EQ(document["schema"], 1);
  EXPECT_EQ(document["exit_status"], run.status);
  ASSERT_EQ(document["files"].size(), files.size());
  int worst = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const json& file = document["files"][i];
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(file["path"], files[i]);
    ExpectWellFormedEntry(file);
    const int status = file["exit_status"];
    if (status == 1 || worst == 0) worst = status;
  }
  EXPECT_EQ(run.status, worst);
  // The samples, to the count.
  const auto cube = std::find(files.begin(), files.end(), Example("cube.ply")) - files.begin();
  const json& entry = document["files"][cube];
  EXPECT_EQ(entry["status"], "read");
  EXPECT_EQ(entry["format"], "ascii");
  EXPECT_EQ(entry["version"], "1.0");
  EXPECT_EQ(entry["read"]["objects"][0]["vertices"], 8);
  EXPECT_EQ(entry["read"]["objects"][0]["quads"], 6);
  EXPECT_EQ(entry["bounds"]["max"], json::array({1.0, 1.0, 1.0}));
  EXPECT_EQ(entry["elements"][1]["properties"][0],
            json({{"name", "vertex_indices"}, {"type", "int"}, {"count_type", "uchar"}}));
}

// The shortest text that reads back as the float: 0.1 is "0.1", and every
// value is that float again once read as a double and narrowed.
TEST(OstrelJson, BoundsAreTheShortestTextOfEachFloat) {
  const float lo[3] = {0.1f, -499995.06f, 1e-30f}, hi[3] = {3.4028235e38f, 4.1e6f, 100.0f};
  ScratchDir dir;
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter ply(encoding);
    ply.Declare("element vertex 2")
        .Declare("property float x")
        .Declare("property float y")
        .Declare("property float z");
    for (const float* point : {lo, hi})
      ply.Put("float", point[0]).Put("float", point[1]).Put("float", point[2]).EndLine();
    OstrelRun run = RunOstrel({"--json", dir.Write("points.ply", ply.Bytes())});
    EXPECT_EQ(run.status, 0);
    const json bounds = Document(run)["files"][0]["bounds"];
    for (int axis = 0; axis < 3; ++axis) {
      for (const auto& [name, value] : {std::pair{"min", lo[axis]}, std::pair{"max", hi[axis]}}) {
        EXPECT_EQ(float(bounds[name][axis].get<double>()), value) << name << " " << axis;
        char shortest[32];
        *std::to_chars(shortest, shortest + 31, value).ptr = '\0';
        EXPECT_NE(run.out.find(shortest), std::string::npos) << shortest;
      }
    }
  }
}

// Each way a file can end: its status, exit status, what was read, and the
// error line, which standard error still carries.
TEST(OstrelJson, StatusOfEachFileAndItsError) {
  ScratchDir dir;
  const std::string cube = ReadFileText(Example("cube.ply"));
  const std::string cut = dir.Write("cut.ply", cube.substr(0, cube.size() - 10));
  const std::string text = dir.Write("notes.txt", "not a model\n");
  const std::string missing = dir.Path("missing.ply");
  OstrelRun run = RunOstrel({"--json", cut, text, missing, Example("torus.ply")});
  EXPECT_EQ(run.status, 1);
  const json files = Document(run)["files"];
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0]["status"], "incomplete");
  EXPECT_EQ(files[0]["exit_status"], 3);
  EXPECT_EQ(files[0]["incomplete"], "input ends in element face after 5 of 6 instances");
  EXPECT_EQ(files[0]["read"]["objects"][0]["faces"], 5);
  EXPECT_EQ(files[1]["status"], "not_ply");
  EXPECT_EQ(files[1]["error"], text + ": not a PLY file");
  EXPECT_EQ(files[2]["status"], "failed");
  EXPECT_EQ(files[2]["error"], missing + ": No such file or directory");
  EXPECT_EQ(files[3]["status"], "read");
  for (const json& file : files) ExpectWellFormedEntry(file);
  EXPECT_NE(run.err.find("ostrel: " + text + ": not a PLY file\n"), std::string::npos) << run.err;
}

// Names, comments and paths with control bytes, quotes, backslashes and
// bytes that are not UTF-8: the document still parses, text that is UTF-8
// comes back as it was, and each invalid byte becomes U+FFFD.
TEST(OstrelJson, HostileNamesKeepTheDocumentWellFormed) {
  const std::string replaced = "\xEF\xBF\xBD";
  struct Name {
    std::string bytes, read;  // in the file, and as the document gives it back
  };
  const std::vector<Name> names = {
      {"ctl\x01\x1f\x7fname", "ctl\x01\x1f\x7fname"},
      {"q\"uo\\te", "q\"uo\\te"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad\xFF\xFE", "bad" + replaced + replaced},
      {"cut\xE2\x82", "cut" + replaced},
      {"</script>", "</script>"},  // the file's name has '_' for the '/'

  };
  ScratchDir dir;
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::LittleEndian}) {
    for (const Name& name : names) {
      SCOPED_TRACE(EncodingName(encoding) + std::string(" ") + name.read);
      PlyWriter ply(encoding);
      ply.Declare("comment " + name.bytes + " \t tail")
          .Declare("obj_info " + name.bytes)
          .Declare("element vertex 1")
          .Declare("property float x")
          .Declare("property float y")
          .Declare("property float z")
          .Declare("property uchar " + name.bytes)
          .Declare("element " + name.bytes + " 1")
          .Declare("property list " + name.bytes + " int idx");
      ply.Put("float", 1).Put("float", 2).Put("float", 3).Put("uchar", 4).EndLine();
      ply.Put("uchar", 0).EndLine();
      std::string fileName = "m\n" + name.bytes + ".ply", readName = "m\n" + name.read + ".ply";
      std::replace(fileName.begin(), fileName.end(), '/', '_');
      std::replace(readName.begin(), readName.end(), '/', '_');
      const std::string path = dir.Write(fileName, ply.Bytes());
      OstrelRun run = RunOstrel({"--json", path});
      const json file = Document(run)["files"][0];
      ExpectWellFormedEntry(file);
      EXPECT_EQ(file["path"], dir.Root() + "/" + readName);
      EXPECT_EQ(file["comments"], json::array({name.read + " \t tail"}));
      EXPECT_EQ(file["obj_info"], json::array({name.read}));
      ASSERT_EQ(file["elements"].size(), 2u);
      EXPECT_EQ(file["elements"][0]["properties"][3]["name"], name.read);
      EXPECT_EQ(file["elements"][1]["name"], name.read);
      EXPECT_EQ(file["elements"][1]["properties"][0]["count_type"], name.read);
      EXPECT_EQ(file["read"]["objects"][0]["vertices"], 1);
      // Control characters are escaped: no raw one in the text.
      EXPECT_EQ(run.out.find('\x01'), std::string::npos);
    }
  }
}

// The header is re-read from regular files only: a pipe without a writer
// is never opened for it (the run would wait), and its entry is the reader's.
// A pipe's header is the one the reader read: nothing reads the pipe twice.
TEST(OstrelJson, APipesHeaderIsTheOneTheReaderRead) {
  ScratchDir dir;
  const std::string fifo = dir.Path("pipe.ply");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::ofstream(fifo, std::ios::binary) << std::ifstream(Example("cube.ply"), std::ios::binary).rdbuf();
  });
  RunSettings settings;
  settings.program = "/usr/bin/timeout";
  OstrelRun run = RunOstrel({"10", OSTREL_PATH, "--json", fifo, Example("cube.ply")}, settings);
  writer.join();
  ASSERT_NE(run.status, 124) << "ostrel waited on the pipe";
  const json files = Document(run)["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["status"], "read");
  EXPECT_EQ(files[0]["elements"], files[1]["elements"]);
  EXPECT_EQ(files[0]["format"], "ascii");
}

// Headers larger than the document shows, counts that are no numbers.
TEST(OstrelJson, HeaderOddities) {
  ScratchDir dir;
  std::string many = "ply\nformat ascii 1.0\nelement vertex 0\n";
  for (int i = 0; i < 10005; ++i) many += "comment " + std::to_string(i) + "\n";
  many += "end_header\n";
  const std::string odd =
      "ply\nformat ascii 1.0\nproperty float early\nelement vertex 0x10\nelement face -1\n"
      "element big 99999999999999999999\nend_header\n";
  OstrelRun run = RunOstrel({"--json", dir.Write("many.ply", many), dir.Write("odd.ply", odd)});
  const json files = Document(run)["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files[0]["header_cut"].get<bool>());
  EXPECT_EQ(files[0]["comments"].size(), 9999u);
  EXPECT_FALSE(files[1]["header_cut"].get<bool>());
  ASSERT_EQ(files[1]["elements"].size(), 3u);
  EXPECT_TRUE(files[1]["elements"][0]["count"].is_null());
  EXPECT_EQ(files[1]["elements"][0]["count_text"], "0x10");
  EXPECT_TRUE(files[1]["elements"][0]["properties"].empty());
  EXPECT_EQ(files[1]["elements"][1]["count"], -1);
  EXPECT_TRUE(files[1]["elements"][2]["count"].is_null());
}

// The document alone on standard output, with an output beside it; never
// with another output there, nor with the modes that print other answers.
TEST(OstrelJson, TakesStandardOutputAlone) {
  ScratchDir dir;
  const std::string cube = Example("cube.ply");
  OstrelRun run = RunOstrel({"--json", "--obj", dir.Path("cube.obj"), cube});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Document(run)["files"][0]["status"], "read");
  EXPECT_TRUE(FileExists(dir.Path("cube.obj")));
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--json", "--ply", "-", cube}, "ostrel: --ply: standard output ('-') carries the --json report\n"},
      {{"--json", "--identify", cube}, "ostrel: --identify excludes --json\n"},
      {{"--json", "--add-ons"}, "ostrel: --add-ons excludes --json\n"},
  };
  for (const auto& [args, err] : refused) {
    SCOPED_TRACE(args[1]);
    OstrelRun usage = RunOstrel(args);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, err);
  }
}

}  // namespace
