// ostrel - what the picture and the page take from the file's document: positions from double
// coordinates about a centre taken in double, and the faces' own colours.
#pragma once

#include <cstdint>
#include <string>

#include "DrawExtras.h"
#include "ViewChoices.h"
#include "pScene.h"

// The extras of the scene's object "main": local points when any of the
// vertex element's x, y, z is a double (each point less the centre of the
// finite points' bounds, both in double, then rounded to float once, so
// that a scan millions of metres from the origin keeps its millimetres);
// face colours from the face element's red, green, blue, scaled as vertex
// colours are (integers by their type's maximum, floats as they are; a
// missing component 0), when the object has no colour per vertex; strip
// triangles after the faces take their material's diffuse colour. Empty
// when the scene came without a document or has nothing of the kind.
// Point colours: with `view.colourBy`, that vertex property's (see
// ScalarColouring); otherwise, for a Gaussian-splatting capture (see
// SplatLayout), each splat's base colour, with its opacity. When the
// property cannot colour the points, `error` says why (naming it) and the
// extras hold no point colours. Throws std::bad_alloc.
//
// The picture draws every cloud in its point colours; the page colours a
// cloud from the property steps it embeds, and takes point colours only for
// a splat capture's splats: with `SplatsOnly` the --colour-by colours of
// any other cloud are not made (the property is still checked).
enum class PointColoursFor : std::uint8_t { EveryCloud, SplatsOnly };
DrawExtras DrawExtrasOf(const pScene& scene, const ViewChoices& view, PointColoursFor use, std::string& error);
