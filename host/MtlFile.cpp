// ostrel - the material library written beside an OBJ whose faces carry a texture.
#include "MtlFile.h"

#include <filesystem>

#include "ExportBuffer.h"

std::string MtlPathFor(const std::string& objPath) {
  std::filesystem::path path(objPath);
  path.replace_extension(".mtl");
  return path.string();
}

bool WriteMtl(const std::string& texture, std::FILE* out) {
  ExportBuffer buffer(out);
  buffer.Text("newmtl texture\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nmap_Kd ");
  buffer.Text(texture.c_str(), texture.size());
  buffer.Text("\n");
  return buffer.Finish();
}
