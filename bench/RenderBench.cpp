// render_bench - the time ostrel's renderer takes to draw a large generated model, beside the time its parse
// takes.
//
// The model is the torus of ply_bench (scale 1: 1,000,000 vertices and
// 2,000,000 triangles, binary little-endian), or with --model quads its
// grid of four-corner faces, or with --model points its vertices alone, a
// point cloud with normals (10,000,000 points unless --scale says
// otherwise), generated once into the cache directory. The
// parse, the drawing (and its passes: the corners' normals, the depth
// buffer, the lighting of the samples) and the PNG writing are each timed
// in this process, best of the runs, so the figures compare like with like;
// the drawing also flat and with one sample a pixel, for what smooth
// shading and anti-aliasing cost.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KAVtextBufferedOutput.h"
#include "ModelGenerator.h"
#include "PngFile.h"
#include "SceneRenderer.h"
#include "WorkerThreads.h"
#include "reader/ParserPly.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::unique_ptr<pScene> Parse(const std::string& path, double& milliseconds) {
  KAVtextBufferedOutput output(stdout);
  output.SetSilent(true);
  ParserPly parser(&output, nullptr);
  if (parser.SetInput(entry_ref(path), 0) != 0) return nullptr;
  const Clock::time_point start = Clock::now();
  if (parser.Parse() != 0) return nullptr;
  milliseconds = Milliseconds(start);
  std::unique_ptr<pScene> scene(static_cast<pScene*>(parser.result));
  parser.result = nullptr;
  return scene;
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory = "/tmp/ply_bench", png = "/tmp/ply_bench/render_bench.png";
  double scale = 1;
  int runs = 5;
  std::string model = "torus";
  RenderSettings settings;
  settings.width = settings.height = 1024;
  CLI::App app("Times the parse, the drawing and the PNG writing of a generated torus", "render_bench");
  app.add_option("--dir", directory, "Where the model is generated and kept")->capture_default_str();
  app.add_option("--model", model,
                 "torus (triangles), quads (four-corner polygons, split as they are drawn) or points (the "
                 "torus's vertices with their normals, no faces)")
      ->check(CLI::IsMember({"torus", "quads", "points"}))
      ->capture_default_str();
  app.add_option("--scale", scale,
                 "Model size: 1 is 1,000,000 vertices and 2,000,000 triangles (default 10 for points)");
  app.add_option("--runs", runs, "Timed runs of each step; the best is reported")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--width", settings.width, "Image width")->capture_default_str()->check(CLI::Range(1, 8192));
  app.add_option("--height", settings.height, "Image height")
      ->capture_default_str()
      ->check(CLI::Range(1, 8192));
  app.add_option("--threads", settings.threads, "Drawing threads; 0 for one per hardware thread")
      ->capture_default_str();
  app.add_option("--png", png, "Where the image is written")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  const ModelKind kind = model == "quads" ? MODEL_QUADS : model == "points" ? MODEL_POINTS : MODEL_TORUS;
  if (kind == MODEL_POINTS && app.count("--scale") == 0) scale = 10;
  const ModelFile file = ProvideModel(directory, ShapeModel(kind, scale), ENCODING_LITTLE_ENDIAN);
  double parse = 1e300, write = 1e300;
  std::unique_ptr<pScene> scene;
  for (int run = 0; run < runs; ++run) {
    double ms = 0;
    scene.reset();
    scene = Parse(file.path, ms);
    if (!scene) {
      std::fprintf(stderr, "render_bench: %s: cannot be read\n", file.path.c_str());
      return 1;
    }
    parse = std::min(parse, ms);
  }
  std::int64_t faces = 0, vertices = 0;
  for (std::int32_t o = 0; o < scene->objects.CountItems(); ++o) {
    faces += scene->objects[o]->faces.CountItems();
    vertices += scene->objects[o]->vertices->CountItems();
  }

  // The drawing as ostrel does it, pass by pass, and beside it without the
  // corners' normals (flat) and without the samples (one a pixel): each the
  // best of the runs, the passes each best on its own.
  auto best = [&](const RenderSettings& variant, RenderReport& passes, bool writePng) {
    double total = 1e300;
    passes.projectMs = passes.normalsMs = passes.drawMs = passes.lightMs = 1e300;
    for (int run = 0; run < runs; ++run) {
      RenderReport report;
      Clock::time_point start = Clock::now();
      Image image = RenderScene(*scene, variant, &report);
      total = std::min(total, Milliseconds(start));
      passes.projectMs = std::min(passes.projectMs, report.projectMs);
      passes.normalsMs = std::min(passes.normalsMs, report.normalsMs);
      passes.drawMs = std::min(passes.drawMs, report.drawMs);
      passes.lightMs = std::min(passes.lightMs, report.lightMs);
      passes.drawn = report.drawn;
      if (!writePng) continue;
      start = Clock::now();
      std::string error;
      if (!WritePng(image, png, error)) {
        std::fprintf(stderr, "render_bench: %s: %s\n", png.c_str(), error.c_str());
        return -1.0;
      }
      write = std::min(write, Milliseconds(start));
    }
    return total;
  };
  RenderReport passes, flatPasses, singlePasses;
  const double draw = best(settings, passes, true);
  if (draw < 0) return 1;
  RenderSettings flat = settings, single = settings;
  flat.flat = true;
  single.antialias = false;
  const double flatDraw = best(flat, flatPasses, false), singleDraw = best(single, singlePasses, false);
  // The model keeps the normals it was written with; without them the
  // drawing makes its own from the faces, or lights a point cloud from the
  // eye.
  RenderReport madePasses;
  double madeDraw = 0;
  bool hadNormals = false;
  for (std::int32_t o = 0; o < scene->objects.CountItems(); ++o) {
    hadNormals = hadNormals || scene->objects[o]->normals;
    scene->objects[o]->DropNormals();
  }
  if (hadNormals) madeDraw = best(settings, madePasses, false);

  if (faces > 0)
    std::printf("model    %s (%lld faces, %.1f MiB)\n", file.path.c_str(), static_cast<long long>(faces),
                double(file.bytes) / (1024.0 * 1024.0));
  else
    std::printf("model    %s (%lld points, %.1f MiB)\n", file.path.c_str(), static_cast<long long>(vertices),
                double(file.bytes) / (1024.0 * 1024.0));
  std::printf("image    %dx%d, %u threads, %dx%d samples a pixel\n", int(settings.width), int(settings.height),
              settings.threads ? settings.threads : HardwareThreads(), int(settings.SamplesPerSide()),
              int(settings.SamplesPerSide()));
  std::printf("parse    %8.1f ms\n", parse);
  std::printf("draw     %8.1f ms  (%.0f%% of the parse)\n", draw, 100 * draw / parse);
  std::printf("  project  %6.1f ms\n", passes.projectMs);
  std::printf("  normals  %6.1f ms  (%.0f%% of the parse)\n", passes.normalsMs, 100 * passes.normalsMs / parse);
  std::printf("  raster   %6.1f ms\n", passes.drawMs);
  std::printf("  light    %6.1f ms\n", passes.lightMs);
  if (faces == 0) std::printf("  drawn    %lld of the points\n", static_cast<long long>(passes.drawn));
  if (hadNormals && faces == 0)
    std::printf("eye-lit  %8.1f ms  (the file's normals dropped, the points lit from the eye)\n", madeDraw);
  else if (hadNormals)
    std::printf("made     %8.1f ms  (the file's normals dropped, made from the faces: normals %.1f ms, %.0f%% of "
                "the parse)\n",
                madeDraw, madePasses.normalsMs, 100 * madePasses.normalsMs / parse);
  std::printf("flat     %8.1f ms  (one normal a face: raster %.1f, light %.1f)\n", flatDraw, flatPasses.drawMs,
              flatPasses.lightMs);
  std::printf("1 sample %8.1f ms  (no anti-aliasing: raster %.1f, light %.1f)\n", singleDraw, singlePasses.drawMs,
              singlePasses.lightMs);
  std::printf("png      %8.1f ms  -> %s\n", write, png.c_str());
  return 0;
}
