// PLY reader - the parse driver: header, scene and material, body, preparation, light, summary, hand-over.
#include "ParserPly.h"

#include "KAVlexer.h"

namespace {

// The scene's material, object and light lists start with room for 8, 16 and
// 16 items and grow by 4, 8 and 16.
constexpr std::int32_t kSceneLists[6] = {8, 4, 16, 8, 16, 16};

// The summary's parts: the scene, its objects, materials, lights and bounds.
constexpr std::uint32_t kSummaryFlags = 620;
static_assert(kSummaryFlags == (CORVEL_OUTPUT_SCENE | CORVEL_OUTPUT_OBJECTS | CORVEL_OUTPUT_MATERIALS |
                                CORVEL_OUTPUT_LIGHTS | CORVEL_OUTPUT_BOUNDS),
              "the summary shows every part of the scene");

}  // namespace

std::int32_t ParserPly::ParseFile() {
  Reset();
  // Running out of memory in the header throws std::bad_alloc, which fails
  // the parse as out of memory rather than dropping a record, which would
  // misread the body.
  NewElements();
  if (ReadHeader() != STATUS_OK) return STATUS_NOT_PLY;

  scene = new pScene(GetLexer()->GetInputName(), kSceneLists[0], kSceneLists[1], kSceneLists[2],
                     kSceneLists[3], kSceneLists[4], kSceneLists[5]);
  scene->sceneColour.Set(0, 0, 0);

  // The material exists before the body is read: every face refers to it.
  material = NewMaterial("default material");
  material->colour1.Set(0.1f, 0.1f, 0.1f);
  material->colour2.Set(0.4f, 0.5f, 0.6f);
  material->colour3.Set(0.4f, 0.4f, 0.4f);
  material->factor = 40;

  ReadBody();

  pSphere unitSphere(pPoint3(0, 0, 0), 1);
  // The preparation reports its progress from 0 to 1 of its own stage.
  scene->Preprocess(&unitSphere, appli, 0, 1);
  scene->sceneColour.Set(0.5f, 0.5f, 0.5f);

  // Made after the preparation, so the light never depends on the model's
  // size or position.
  if (scene->lights.CountItems() == 0) {
    pDirectionalLight* light = NewDirectionalLight("directional light 1", pVector3(-0.5f, 0.5f, 0.8f));
    light->colour1.Set(0.2f, 0.2f, 0.2f);
    light->colour2.Set(1, 1, 1);
    light->colour3.Set(1, 1, 1);
  }

  CorvelParser::Output(*output, scene, kSummaryFlags);
  OutputKept();
  scene->document = document;

  // A scene the host left in `result` is released, so that parsing again
  // leaks nothing; a host takes a scene by clearing `result`.
  if (result != scene) delete static_cast<pScene*>(result);
  result = scene;
  scene = nullptr;
  return STATUS_OK;
}
