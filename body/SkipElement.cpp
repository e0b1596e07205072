// Body reader - passing over the instances of an element that is not kept.
#include "header/plyElement.h"
#include "reader/ParserPly.h"

std::int32_t ParserPly::SkipElement(const plyElement& element) {
  const std::int32_t count = element.count > 0 ? element.count : 0;
  const std::int32_t propertyCount = element.properties.CountItems();
  const std::int64_t bytes = InstanceBytes(element, ElementRole::Other);

  // Binary instances without lists all have the same width: pass over them
  // in one skip, or over all the input when it cannot hold them.
  bool fixedWidth = format != TOKEN_ASCII && bytes > 0;
  for (std::int32_t i = 0; fixedWidth && i < propertyCount; ++i)
    fixedWidth = !element.properties[i]->IsList();
  if (fixedWidth) {
    const std::int32_t whole = InstancesThatFit(count, bytes);
    SkipBytes(whole < count ? std::int64_t(BytesLeft()) + 1 : bytes * count);
    return whole;
  }

  // Instances that read nothing leave nothing to pass over.
  if (bytes == 0) return InstancesThatFit(count, 0);
  for (std::int32_t i = 0; i < count; ++i) {
    for (std::int32_t p = 0; p < propertyCount; ++p) SkipProperty(*element.properties[p]);
    if (InputCut()) return i;
  }
  return count;
}
