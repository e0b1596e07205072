// Parser framework - what a parser add-on exports for the host that loads it.
#pragma once

#include <cstdint>

#include "KAVappliInterface.h"
#include "KAVparser.h"
#include "KAVtextBufferedOutput.h"

// A parser add-on is a shared object with two C symbols, looked up by name:
//
//   kKAVaddOnIdentity  a `const KAVaddOnIdentity`, shown to the host's users;
//   kKAVaddOnEntry     a `KAVaddOnEntry`: makes a new parser, ready for
//                      SetInput, writing to `output` (null: a stream of its
//                      own on stdout) and reporting to `appli` (may be null).
//                      Null when the parser cannot be made. The caller owns
//                      the parser and deletes it through KAVparser.
struct KAVaddOnIdentity {
  const char* name;
  const char* description;
  std::int32_t number;  // the add-on's own version, in hundredths: 100 is 1.00
};

extern "C" {
typedef KAVparser* (*KAVaddOnEntry)(KAVtextBufferedOutput* output, KAVappliInterface* appli);
}

constexpr char kKAVaddOnIdentity[] = "kav_add_on_identity";
constexpr char kKAVaddOnEntry[] = "kav_add_on_instantiate_parser";
