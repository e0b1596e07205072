// requested_read - a PLY file read through the embedding library, keeping all its properties or those asked.
//
// requested_read FILE [ELEMENT:PROPERTY[,PROPERTY...] ...]
// Without requests every property is kept. Prints the instances read, the
// bytes the document's own columns take and a checksum of the values kept
// (every 1024th of each column), so that nothing is optimised away. Exit
// status 1 when the read fails.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ReadPly.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: requested_read FILE [ELEMENT:PROPERTY,... ...]\n");
    return 2;
  }
  ostrel::PlyReadOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    const std::size_t colon = word.find(':');
    ostrel::PlyRequest request;
    request.element = word.substr(0, colon);
    if (colon != std::string::npos) {
      std::size_t at = colon + 1;
      while (at <= word.size()) {
        const std::size_t comma = std::min(word.find(',', at), word.size());
        if (comma > at) request.properties.push_back(word.substr(at, comma - at));
        at = comma + 1;
      }
    }
    options.requests.push_back(request);
  }
  const PlyReadResult read = ostrel::ReadPly(argv[1], options);
  if (read.status != PLY_READ_OK) {
    std::fprintf(stderr, "requested_read: %s: %s\n", argv[1], read.error.c_str());
    return 1;
  }
  double sum = 0;
  long long instances = 0;
  const auto& elements = read.document->Elements();
  for (std::size_t e = 0; e < elements.size(); ++e) {
    instances += elements[e].read;
    for (std::size_t p = 0; p < elements[e].properties.size(); ++p) {
      if (!elements[e].properties[p].kept || elements[e].properties[p].isList) continue;
      const ostrel::PlyScalarView view = read.document->Scalar(e, p);
      for (std::size_t i = 0; i < view.size(); i += 1024) sum += view.Double(i);
    }
  }
  std::printf("%lld instances, %zu bytes of columns, checksum %.9g\n", instances, read.document->OwnedBytes(),
              sum);
  return 0;
}
