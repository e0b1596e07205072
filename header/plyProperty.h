// Header reader - the record of one property line.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// A copy of a record's name, owned by the record (released with free);
// throws std::bad_alloc when it cannot be made, so no record is ever without
// its name.
inline char* CopyName(const char* name) {
  char* copy = strdup(name);
  if (!copy) throw std::bad_alloc();
  return copy;
}

// A property as its header line declares it. `type` (and for a list
// `countType`) holds whatever code stood in the type position. Construction
// throws std::bad_alloc when the name cannot be copied.
struct plyProperty {
  std::int32_t countType;  // the list count's type code; -1 for a scalar
  char* name;              // owned copy
  std::int32_t type;       // the value's type code; for a list, each item's

  plyProperty(std::int32_t listCountType, const char* propertyName, std::int32_t valueType)
      : countType(listCountType), name(CopyName(propertyName)), type(valueType) {}
  ~plyProperty() { std::free(name); }
  plyProperty(const plyProperty&) = delete;
  plyProperty& operator=(const plyProperty&) = delete;

  bool IsList() const { return countType != -1; }
};
