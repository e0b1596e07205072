// PLY add-on - the entry the host calls to obtain a reader.
#include <new>
#include <type_traits>

#include "KAVaddOn.h"
#include "reader/ParserPly.h"

// The lookup names and the definitions must agree.
static_assert(sizeof kKAVaddOnEntry == sizeof "kav_add_on_instantiate_parser", "entry name");

extern "C" __attribute__((visibility("default"))) KAVparser* kav_add_on_instantiate_parser(
    KAVtextBufferedOutput* output, KAVappliInterface* appli) {
  // A new reader is in the New state. No exception crosses the C entry: a
  // reader that cannot be made is null.
  try {
    return new ParserPly(output, appli);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Checks the entry against the type the host casts it to.
static_assert(std::is_same<decltype(&kav_add_on_instantiate_parser), KAVaddOnEntry>::value, "entry type");
