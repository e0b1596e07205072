// Fuzzing - one input through the reader as the host drives it, the scene walked, drawn and released.
#include "FuzzOneInput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KAVtextBufferedOutput.h"
#include "HtmlPage.h"
#include "JsonReport.h"
#include "SceneRenderer.h"
#include "reader/ParserPly.h"

#include <nlohmann/json.hpp>

namespace {

// The parse's own summary: the scene, its objects, materials, lights and bounds.
constexpr std::uint32_t kSummaryFlags = CORVEL_OUTPUT_SCENE | CORVEL_OUTPUT_OBJECTS |
                                        CORVEL_OUTPUT_MATERIALS | CORVEL_OUTPUT_LIGHTS | CORVEL_OUTPUT_BOUNDS;
static_assert(kSummaryFlags == 620, "the flags ParseFile prints its summary with");

// Everything read from the scene is folded in here, so that no read of it can
// be optimised away.
volatile std::uint32_t sink;

std::uint32_t Bits(float value) {
  // Coordinates may be NaN or infinite: fold their bits, never convert them.
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A fault the sanitizers cannot see: reported, then an abort, which libFuzzer
// and the test runner both take for a crash.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("FuzzOneInput: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
  std::abort();
}

// Every component of an attribute array's items, folded; aborts unless it
// holds one item per point.
template <typename T>
std::uint32_t WalkAttribute(const CorvelArray<T>* items, std::int32_t points, const char* name) {
  if (!items) return 0;
  if (items->CountItems() != points) Fail("%d %s for %d points", items->CountItems(), name, points);
  std::uint32_t fold = 0;
  for (std::int32_t i = 0; i < items->CountItems(); ++i) {
    float components[sizeof(T) / sizeof(float)];
    std::memcpy(components, &(*items)[i], sizeof(T));
    for (float component : components) fold = fold * 31 + Bits(component);
  }
  return fold;
}

// Reads every point, attribute and index, so that the sanitizers see
// storage the scene claims but does not hold. Aborts on a scene that breaks
// the scene library's invariants, or that holds more points, faces and
// indices than `size` bytes can back: each point, face and index of a face
// the body reader keeps either consumed input of its own or came from its
// allowance of one item per byte of the data section, so together they are
// at most twice the input; each index of a strip (a byte at least) makes a
// triangle at most, four items, so strips can add four per byte.
constexpr std::uint64_t kItemsPerByte = 6;

std::uint32_t Walk(const pScene& scene, std::size_t size) {
  std::uint32_t fold = 0;
  std::uint64_t items = 0;
  for (std::int32_t o = 0; o < scene.objects.CountItems(); ++o) {
    const pObject* object = scene.objects[o];
    if (!object || !object->vertices) Fail("object %d has no vertex array", o);
    const CorvelArray<pPoint3>& points = *object->vertices;
    for (std::int32_t i = 0; i < points.CountItems(); ++i)
      fold = fold * 31 + (Bits(points[i].x) ^ Bits(points[i].y) ^ Bits(points[i].z));
    fold += WalkAttribute(object->normals, points.CountItems(), "normals");
    fold += WalkAttribute(object->colours, points.CountItems(), "colours");
    fold += WalkAttribute(object->texCoords, points.CountItems(), "texture coordinates");
    for (std::int32_t f = 0; f < object->faces.CountItems(); ++f) {
      const pFace* face = object->faces[f];
      if (!face || face->count < 0) Fail("face %d is missing or has a negative count", f);
      fold = fold * 31 + std::uint32_t(face->count);
      items += std::uint64_t(face->count);
      for (std::int32_t i = 0; i < face->count; ++i) fold = fold * 31 + std::uint32_t((*face)[i]);
    }
    items += std::uint64_t(points.CountItems()) + std::uint64_t(object->faces.CountItems());
  }
  if (items > kItemsPerByte * std::uint64_t(size))
    Fail("%llu points, faces and indices from %zu bytes: more than the input backs",
         static_cast<unsigned long long>(items), size);
  return fold;
}

// The body's work bound: every visit of a body (a property planned, an
// instance's step, a list item, a line printed for a property) is paid for by
// a byte of the input or by the body's allowance of one per byte of its data,
// so the visits stay within a small multiple of the input. A reader whose
// work grows with declarations times instances breaks it at once, long before
// it would time out.
constexpr std::uint64_t kVisitsPerByte = 4;
constexpr std::uint64_t kVisitsBeyond = 256;

void CheckWork(const ParserPly& reader, std::size_t size) {
  const std::uint64_t visits = reader.Budget().Visits();
  if (visits > kVisitsPerByte * size + kVisitsBeyond)
    Fail("the body took %llu visits on %zu bytes: more than the input pays for",
         static_cast<unsigned long long>(visits), size);
}

}  // namespace

void FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  // Declared before the reader, which writes to it until its destruction.
  KAVtextBufferedOutput echo;
  ParserPly reader(&echo);
  reader.SetInputMemory(data, size, "fuzz.ply");
  // Every input is decoded on a few threads, in pieces of a few bytes, so
  // that the pieces meet every body the fuzzer makes and the sanitizers
  // watch their reads and writes too.
  reader.SetDecodeThreads(2 + size % 2, 8 + size % 57);
  reader.Parse();
  CheckWork(reader, size);

  // Taken as the host takes it: `result` cleared, so the reader's destructor
  // has no part in releasing the scene.
  pScene* scene = static_cast<pScene*>(reader.result);
  reader.result = nullptr;
  if (scene) {
    std::uint32_t fold = Walk(*scene, size);
    KAVtextBufferedOutput summary;
    CorvelParser::Output(summary, scene, kSummaryFlags);
    fold += std::uint32_t(summary.Text().size());
    // Drawn as ostrel --png draws it, on one thread, so that the renderer
    // meets every scene the reader can make. Small, since lighting every
    // sample is most of an execution's time under the sanitizers (256x256
    // ran ten times fewer inputs a second), yet a few piled faces still
    // cover more samples than the drawing's work bound allows.
    RenderSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.threads = 1;
    const Image image = RenderScene(*scene, settings);
    for (std::int32_t y = 0; y < image.Height(); ++y) fold = fold * 31 + image.Row(y)[0];
    // Made into the page ostrel --html writes, with the input's own header
    // outlined for its panel; written to a scratch stream, so that the
    // escaping and the base64 see every scene too.
    {
      const HtmlPage page(*scene, "fuzz.ply",
                          OutlineHeader(std::string_view(reinterpret_cast<const char*>(data), size)), 1);
      fold += std::uint32_t(page.Drawn());
      if (std::FILE* out = std::tmpfile()) {
        if (!page.Write(out)) Fail("the page could not be written to a scratch stream");
        fold += std::uint32_t(std::ftell(out));
        std::fclose(out);
      }
    }
    // Described as ostrel --json describes it, the input's header re-read
    // for it: the document must parse, whatever bytes the names hold.
    {
      JsonReport report("fuzz");
      report.BeginFile("fuzz.ply", ParseFileHeader(std::string_view(reinterpret_cast<const char*>(data), size)));
      report.Read(*scene, reader.Incomplete());
      report.EndFile(0);
      const std::string text = report.Text();
      if (!nlohmann::json::accept(text)) Fail("the JSON report does not parse");
      fold += std::uint32_t(text.size());
    }
    sink = fold;
    delete scene;
  }
  sink = sink + std::uint32_t(echo.Text().size());
}
