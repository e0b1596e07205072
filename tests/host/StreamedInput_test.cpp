// Tests - ostrel reading standard input, pipes, FIFOs and gzip or zstd files: the plain file's echo and
// scene, damage reported once.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/Compress.h"

namespace {

// Runs a bash command line, in which "$OSTREL" is the built ostrel.
OstrelRun RunShell(const std::string& command) {
  RunSettings settings;
  settings.program = "/bin/bash";
  return RunOstrel({"-c", Substitute(command, {{"$OSTREL", OSTREL_PATH}})}, settings);
}

std::string WriteBytes(const ScratchDir& dir, const std::string& name, const std::string& bytes) {
  return dir.Write(name, bytes);
}

// The cube in each encoding, read each way there is to hand it over: the
// echo is the plain file's but for the scene's name, and the scene written
// back is the plain file's.
struct Encoding {
  const char* file;
  const char* format;
};
const Encoding kEncodings[] = {{"cube.ply", "ascii"},
                               {"cube_le.ply", "bin little endian"},
                               {"cube_be.ply", "bin big endian"}};

struct Route {
  const char* name;
  const char* command;  // $IN: the plain file; $GZ, $ZST: compressed copies; $OUT: the PLY to write
  const char* scene;    // the scene's name; $LEAF: the plain file's
};
const Route kRoutes[] = {
    {"StandardInputFromAPipe", "cat $IN | $OSTREL --ply $OUT -", "-"},
    {"StandardInputFromAFile", "$OSTREL --ply $OUT - < $IN", "-"},
    {"DevStdin", "cat $IN | $OSTREL --ply $OUT /dev/stdin", "stdin"},
    {"ProcessSubstitution", "$OSTREL --ply $OUT <(cat $IN)", "*"},
    {"GzipFile", "$OSTREL --ply $OUT $GZ", "$LEAF.gz"},
    {"ZstdFile", "$OSTREL --ply $OUT $ZST", "$LEAF.zst"},
    {"GzipPipe", "cat $GZ | $OSTREL --ply $OUT -", "-"},
    {"ZstdPipe", "cat $ZST | $OSTREL --ply $OUT -", "-"},
    {"GzipThroughAFifo", "mkfifo $DIR/fifo && { cat $GZ > $DIR/fifo & } && $OSTREL --ply $OUT $DIR/fifo",
     "fifo"},
};

TEST(OstrelStreamedInput, EveryRouteGivesThePlainFilesEchoAndScene) {
  for (const Encoding& encoding : kEncodings) {
    ScratchDir dir;
    const std::string plain = ReadFileText(Example(encoding.file));
    const std::string in = WriteBytes(dir, encoding.file, plain);
    const std::string gz = WriteBytes(dir, std::string(encoding.file) + ".gz", Gzip(plain));
    // As `zstd FILE` writes it, with its size declared; a pipe's is not.
    const std::string zst = WriteBytes(dir, std::string(encoding.file) + ".zst", Zstd(plain));
    OstrelRun reference = RunOstrel({"-q", "--ply", dir.Path("reference.ply"), in});
    ASSERT_EQ(reference.status, 0) << reference.err;
    for (const Route& route : kRoutes) {
      SCOPED_TRACE(std::string(encoding.file) + ", " + route.name);
      const std::string out = dir.Path(std::string(route.name) + ".ply");
      OstrelRun run = RunShell(
          Substitute(route.command,
                     {{"$IN", in}, {"$GZ", gz}, {"$ZST", zst}, {"$OUT", out}, {"$DIR", dir.Root()}}));
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
      std::string scene = Substitute(route.scene, {{"$LEAF", encoding.file}});
      if (scene == "*") {
        // The name bash gives the pipe: /dev/fd/N.
        const std::string::size_type at = run.out.find("scene \"");
        ASSERT_NE(at, std::string::npos);
        scene = run.out.substr(at + 7, run.out.find('"', at + 7) - at - 7);
      }
      EXPECT_EQ(run.out, CubeEcho(encoding.format, scene));
      EXPECT_EQ(ReadFileText(out), ReadFileText(dir.Path("reference.ply")));
    }
  }
}

// The page outlines the header as the reader read it: the same page for
// the file, a compressed copy and a FIFO of the same name.
TEST(OstrelStreamedInput, TheHtmlPageOutlinesTheHeaderAsItWasRead) {
  ScratchDir dir;
  const std::string plain = ReadFileText(Example("cube.ply"));
  const std::string file = dir.Write("m.ply", plain);
  dir.MakeDirectory("gz");
  dir.MakeDirectory("zst");
  dir.MakeDirectory("fifo");
  const std::string gz = dir.Write("gz/m.ply", Gzip(plain)), zst = dir.Write("zst/m.ply", Zstd(plain));
  OstrelRun reference = RunOstrel({"-q", "--html", dir.Path("m.html"), file});
  ASSERT_EQ(reference.status, 0) << reference.err;
  const std::string page = ReadFileText(dir.Path("m.html"));
  ASSERT_NE(page.find("vertex_indices"), std::string::npos);
  for (const char* command :
       {"$OSTREL -q --html $DIR/out.html $DIR/gz/m.ply", "$OSTREL -q --html $DIR/out.html $DIR/zst/m.ply",
        "mkfifo $DIR/fifo/m.ply && { cat $DIR/m.ply > $DIR/fifo/m.ply & } && $OSTREL -q --html $DIR/out.html "
        "$DIR/fifo/m.ply"}) {
    SCOPED_TRACE(command);
    OstrelRun run = RunShell(Substitute(command, {{"$DIR", dir.Root()}}));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(ReadFileText(dir.Path("out.html")) == page);
  }
}

TEST(OstrelStreamedInput, EmptyStandardInputIsNotAPlyFile) {
  OstrelRun run = RunOstrel({"-"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ostrel: -: not a PLY file\n");
  EXPECT_EQ(run.status, 1);
}

TEST(OstrelStreamedInput, AFifoIsReadOnceItsWriterComes) {
  ScratchDir dir;
  OstrelRun run = RunShell("cd " + dir.Root() + " && mkfifo late && { (sleep 0.3; cat " +
                           Example("cube.ply") + " > late) & } && $OSTREL late");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, CubeEcho("ascii", "late"));
  EXPECT_EQ(run.status, 0);
}

// A model long enough that a stream damaged halfway through is damaged
// inside its data, whole zstd blocks (128 KiB) before it: 40,000 vertices
// and 20,000 triangles, in ASCII and as binary.
class OstrelDamagedStream : public ::testing::Test {
protected:
  void SetUp() override {
    ascii =
        "ply\nformat ascii 1.0\nelement vertex 40000\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 20000\nproperty list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < 40000; ++i)
      ascii +=
          std::to_string(i % 97) + "." + std::to_string(i % 13) + " " + std::to_string(i / 200) + " 0.25\n";
    for (int i = 0; i < 20000; ++i)
      ascii += "3 " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    const std::string plain = dir.Write("model.ply", ascii);
    OstrelRun made =
        RunOstrel({"-q", "--ply", dir.Path("model_le.ply"), "--encoding", "binary_little_endian", plain});
    ASSERT_EQ(made.status, 0) << made.err;
    binary = ReadFileText(dir.Path("model_le.ply"));
  }

  // Runs ostrel on the bytes as a file; the run's standard error is checked
  // against "ostrel: FILE: " + `line`, in which "*" stands for any text.
  void Expect(const std::string& bytes, const std::string& line, int status, const std::string& name) {
    const std::string file = dir.Write(name, bytes);
    const std::string out = dir.Path(name + ".out.ply");
    OstrelRun run = RunOstrel({"-q", "--ply", out, file});
    const std::string want = "ostrel: " + file + ": " + line + "\n";
    EXPECT_EQ(::fnmatch(want.c_str(), run.err.c_str(), 0), 0) << run.err << "is not\n" << want;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.status, status);
    // What was read in full is written; nothing when the run fails.
    EXPECT_EQ(FileExists(out), status == 3);
  }

  ScratchDir dir;
  std::string ascii, binary;
};

TEST_F(OstrelDamagedStream, IsOneLineAndKeepsWhatWasDecodedInFull) {
  int n = 0;
  for (const std::string* model : {&ascii, &binary}) {
    SCOPED_TRACE(model == &ascii ? "ascii" : "binary");
    const std::string gz = Gzip(*model), zst = Zstd(*model);
    const std::string name = "model" + std::to_string(n++);
    std::string header = gz;
    header[2] = 9;  // no such compression method
    Expect(header, "gzip data damaged: unknown compression method", 1, name + "_header.gz");
    Expect(gz.substr(0, gz.size() / 2),
           "input ends in element * (gzip data cut short); what was read in full is kept", 3,
           name + "_cut.gz");
    std::string corrupt = gz;
    for (std::size_t i = gz.size() / 2; i < gz.size() / 2 + 64; ++i) corrupt[i] = char(~corrupt[i]);
    Expect(corrupt, "input ends in element * (gzip data damaged: *); what was read in full is kept", 3,
           name + "_corrupt.gz");
    std::string check = gz;
    check[gz.size() - 8] = char(~check[gz.size() - 8]);
    Expect(check, "gzip data damaged: incorrect data check; what was read in full is kept", 3,
           name + "_check.gz");
    Expect(zst.substr(0, zst.size() / 2),
           "input ends in element * (zstd data cut short); what was read in full is kept", 3,
           name + "_cut.zst");
  }
}

// --identify answers with the damage too when it comes before the header
// could be told apart, and "ply" when the header came whole before it.
TEST_F(OstrelDamagedStream, IdentifyTellsTheDamageBeforeTheHeader) {
  std::string header = Gzip(ascii);
  header[2] = 9;  // no such compression method
  const std::string damaged = dir.Write("header.ply.gz", header);
  OstrelRun run = RunOstrel({"--identify", damaged});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ostrel: " + damaged + ": gzip data damaged: unknown compression method\n");

  const std::string gz = Gzip(ascii);
  const std::string cut = dir.Write("cut.ply.gz", gz.substr(0, gz.size() / 2));
  run = RunOstrel({"--identify", cut});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, cut + ": ply\n");
}

TEST_F(OstrelDamagedStream, APipeThatStopsMidStreamIsACutFile) {
  const std::string gz = dir.Write("model.ply.gz", Gzip(ascii));
  OstrelRun run =
      RunShell("head -c " + std::to_string(ReadFileText(gz).size() / 2) + " " + gz + " | $OSTREL -q -");
  EXPECT_EQ(run.err.rfind("ostrel: -: input ends in element ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("(gzip data cut short); what was read in full is kept\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.status, 3);
}

#if !defined(__SANITIZE_ADDRESS__)
// Under a limit on the process's memory, which AddressSanitizer's shadow
// memory would exceed by far.
OstrelRun RunWithinMemory(const std::string& args) {
  return RunShell("ulimit -v 786432 && exec $OSTREL " + args);
}

TEST(OstrelBoundedInput, AnInflateBombIsRefusedOnceMemoryRunsOut) {
  ScratchDir dir;
  // The cube, then 1 GiB of zeros: a megabyte's member over and over.
  std::string bomb = Gzip(ReadFileText(Example("cube.ply")));
  const std::string zeros = Gzip(std::string(std::size_t(1) << 20, '\0'), 9);
  for (int i = 0; i < 1024; ++i) bomb += zeros;
  const std::string file = dir.Write("bomb.ply.gz", bomb);
  OstrelRun run = RunWithinMemory("-q --ply " + dir.Path("out.ply") + " " + file);
  EXPECT_EQ(run.err, "ostrel: " + file + ": out of memory\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir.Path("out.ply")));
}

TEST(OstrelBoundedInput, ADeviceThatNeverEndsRunsOutOfMemoryAndTheNextFileIsRead) {
  OstrelRun run = RunWithinMemory("/dev/zero " + Example("cube.ply"));
  EXPECT_EQ(run.err, "ostrel: /dev/zero: out of memory\n");
  EXPECT_EQ(run.out, CubeEcho("ascii", "cube.ply"));
  EXPECT_EQ(run.status, 1);
}
#endif

}  // namespace
