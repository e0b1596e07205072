// Body reader - the data section, element by element, into the scene object "main".
#include <cstring>
#include <string>

#include "header/plyElement.h"
#include "reader/ParserPly.h"

void ParserPly::ReadBody() {
  pObject* object = NewObject("main");
  SetIncomplete(std::string());
  emptyItemsLeft = BytesLeft();
  // The list is asked for its size before each element.
  for (std::int32_t i = 0; elements && i < elements->CountItems(); ++i) {
    const plyElement& element = *(*elements)[i];
    *output << "parse " << element.count << ' ' << element.name << endLine;

    std::int32_t read;
    if (std::strcmp(element.name, "vertex") == 0) {
      read = ReadVertices(*object, element);
    } else if (std::strcmp(element.name, "face") == 0) {
      read = ReadFaces(*object, element);
    } else {
      read = SkipElement(element);
    }

    // What was read in full stays in the scene; nothing after the cut is read.
    if (InputCut()) {
      const std::string cut = "input ends in element " + std::string(element.name) + " after " +
                              std::to_string(read) + " of " + std::to_string(element.count) + " instances";
      *output << "*** warning: " << cut.c_str() << endLine;
      SetIncomplete(cut);
      return;
    }
  }
}
