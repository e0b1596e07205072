// ostrel - what the exports take from the file's document beside the scene: the whole file for --ply, the
// per-face texture coordinates and texture for --obj, and what --obj cannot hold.
#pragma once

#include <cstdio>
#include <string>

#include "ObjWriter.h"
#include "PlyWriter.h"
#include "pScene.h"

// Why the scene's file cannot be written back as PLY ("element vertex
// property confidence: the type word 'flaot' names no type", or a property
// the read did not keep, with its reason); empty when it can, or when the
// scene came without a document. Throws std::bad_alloc when memory runs
// out, which fails the file as any other shortage does.
std::string PlyExportProblem(const pScene& scene);

// Writes the scene as PLY in the format: its document, every element,
// property, comment and value of the file as read, when it has one;
// otherwise the object "main" as WritePly writes it. Returns "" or the reason
// it failed.
std::string WriteScenePly(const pScene& scene, const pObject& main, PlyFormat format, std::FILE* out);

// What the OBJ of the object "main" takes from the document: the faces'
// "texcoord" lists (of the face element that made the faces), and, when a
// "comment TextureFile NAME" line names a texture, `mtlFile` set to
// `mtlName` and the texture's NAME in `texture`.
struct ObjDocumentExtras {
  ObjExtras obj;
  std::string texture;
};
ObjDocumentExtras ObjExtrasOf(const pScene& scene, const std::string& mtlName);

// What the OBJ leaves out of the file, for one line: the properties of each
// element that gave the object its vertices or faces and that OBJ does not
// hold, by element ("vertex intensity, confidence; face red green blue"),
// then each element none of which is written ("element camera, edge"). The
// header's comment and obj_info lines are not counted. Empty when nothing is
// left out or the scene came without a document.
std::string ObjNotWritten(const pScene& scene, const ObjDocumentExtras& extras);
