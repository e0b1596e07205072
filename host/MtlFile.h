// ostrel - the material library written beside an OBJ whose faces carry a texture.
#pragma once

#include <cstdio>
#include <string>

// The material library for the OBJ at `objPath`: the same path with its
// extension (if any) replaced by ".mtl" ("out/model.obj" gives
// "out/model.mtl"; "model" gives "model.mtl"). It is made from the output's
// path only, never from a name the input holds, so that a file cannot make
// ostrel write anywhere else.
std::string MtlPathFor(const std::string& objPath);

// Writes one material, "texture", white, with `texture` as its diffuse map
// ("map_Kd NAME"). The name is written as it stands, as text: it is never
// opened or checked. False when the stream reports a write error.
bool WriteMtl(const std::string& texture, std::FILE* out);
