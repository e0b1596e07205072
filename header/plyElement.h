// Header reader - the record of one element line and its properties.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "CorvelArray.h"
#include "plyProperty.h"
#include "reader/ParserPly.h"

// An element as the header declares it: its name, its instance count and its
// properties in declaration order. The record owns its name and properties.
// Construction throws std::bad_alloc when the name cannot be copied.
struct ParserPly::plyElement {
  char* name;                             // owned copy
  std::int32_t count;                     // declared instances; 0 until scanned
  CorvelArray<plyProperty*> properties;  // owned records

  explicit plyElement(const char* elementName) : name(CopyName(elementName)), count(0), properties(8, 4) {}
  ~plyElement() {
    std::free(name);
    for (std::int32_t i = 0; i < properties.CountItems(); ++i) delete properties[i];
  }
  plyElement(const plyElement&) = delete;
  plyElement& operator=(const plyElement&) = delete;
};
