// Test support - a PLY document flattened into one text: every record, and every value held, bit for bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "PlyDocument.h"

// Two documents hold the same when their texts are equal; null is "(none)".
inline std::string DocumentBits(const ostrel::PlyDocument* document) {
  // A null document gets a text that no real one can produce, since every other result starts with
  // "format ".
  if (!document) return "(none)";
  std::string out = "format " + std::to_string(int(document->format)) + " " + document->version + "\n";
  // The count of declarations before each line is written too, so the same comment at another
  // place in the header gives a different text.
  for (const ostrel::PlyHeaderLine& line : document->comments)
    out += "line " + std::to_string(int(line.kind)) + " @" + std::to_string(line.declarationsBefore) + " [" +
           line.text + "]\n";
  const auto& elements = document->Elements();
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const ostrel::PlyElementInfo& element = elements[e];
    out += "element " + element.name + " " + std::to_string(element.count) + " read " +
           std::to_string(element.read) + "\n";
    for (std::size_t p = 0; p < element.properties.size(); ++p) {
      const ostrel::PlyPropertyInfo& property = element.properties[p];
      // The reason for a property not being kept is part of the text, and its values are then left
      // out.
      out += " property " + property.name + " " + property.countTypeWord + " " + property.typeWord +
             (property.kept ? " kept:" : " not kept: " + property.notKept);
      if (property.kept && !property.isList) {
        const ostrel::PlyScalarView view = document->Scalar(e, p);
        out += " " + std::to_string(view.size()) + " [";
        // Floats by their own bits (a conversion would quiet a NaN).
        const ostrel::PlyStrided<float> floats = view.As<float>();
        for (std::size_t i = 0; i < view.size(); ++i) {
          // Must start at zero: a float fills only four of the eight bytes. On a little-endian
          // machine 1.0f gives 1065353216.
          std::uint64_t bits = 0;
          if (!floats.empty()) {
            const float value = floats[i];
            std::memcpy(&bits, &value, sizeof value);
          } else {
            // Comparing bits rather than printed decimals keeps -0.0 (9223372036854775808) apart
            // from 0.0 (0).
            const double value = view.Double(i);
            std::memcpy(&bits, &value, sizeof bits);
          }
          out += std::to_string(bits) + ",";
        }
        out += "]";
      } else if (property.kept) {
        const ostrel::PlyListView view = document->List(e, p);
        out += " " + std::to_string(view.size()) + " [";
        for (std::size_t i = 0; i < view.size(); ++i) {
          // The length before each list and the ";" after it keep the boundaries, so {1,2},{3} and
          // {1},{2,3} differ.
          out += std::to_string(view.Count(i)) + ":";
          for (std::size_t k = 0; k < view.Count(i); ++k) {
            // List items of every type go through double, unlike float scalars, so an item of 1
            // gives 4607182418800017408.
            const double value = view.ItemDouble(i, k);
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            out += std::to_string(bits) + ",";
          }
          out += ";";
        }
        out += "]";
      }
      out += "\n";
    }
  }
  return out;
}
