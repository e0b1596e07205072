// ostrel's renderer - which way is up in a model: the words that name the axes.
#include "UpAxis.h"

namespace {

struct UpWord {
  const char* word;
  UpAxis up;
};
constexpr UpWord kUpWords[] = {{"x", UpAxis::PlusX},  {"-x", UpAxis::MinusX}, {"y", UpAxis::PlusY},
                               {"-y", UpAxis::MinusY}, {"z", UpAxis::PlusZ},  {"-z", UpAxis::MinusZ}};

}  // namespace

bool ParseUpAxis(std::string_view word, UpAxis& up) {
  for (const UpWord& known : kUpWords)
    if (word == known.word) {
      up = known.up;
      return true;
    }
  return false;
}

const char* UpAxisWord(UpAxis up) {
  for (const UpWord& known : kUpWords)
    if (known.up == up) return known.word;
  return "y";
}
