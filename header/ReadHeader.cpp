// Header reader - the header grammar and its format, element and property line handlers.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "NumberScan.h"
#include "PlyKeywords.h"
#include "PlyTokens.h"
#include "plyElement.h"
#include "reader/ParserPly.h"

// ply { format ... | comment ... | element ... | property ... | <other word> } end_header
// The grammar goes word by word: a word that begins no declaration is passed
// over alone, and only a comment skips the rest of its line.
std::int32_t ParserPly::ReadHeader() {
  if (ReadToken() != TOKEN_PLY) return STATUS_NOT_PLY;
  for (;;) {
    std::int32_t token = ReadToken();
    if (token == TOKEN_END_HEADER) return STATUS_OK;
    // No word can follow the end of the input, so "end_header" never comes.
    if (Eof()) return STATUS_NOT_PLY;
    switch (token) {
      case TOKEN_FORMAT:
        ReadFormat();
        break;
      case TOKEN_COMMENT:
        KeepHeaderLine(ostrel::PlyHeaderLine::Comment);
        // A comment word that ended its own line has nothing left to skip.
        if (tokenEnd != '\n') SkipLine();
        break;
      case TOKEN_ELEMENT:
        ReadElementDef();
        break;
      case TOKEN_PROPERTY:
        ReadPropertyDef();
        break;
      default:
        // An obj_info line's words go on through the grammar word by word;
        // the document keeps its text.
        if (token == TOKEN_IDENTIFIER && std::strcmp(tokenText, "obj_info") == 0)
          KeepHeaderLine(ostrel::PlyHeaderLine::ObjInfo);
        break;
    }
  }
}

// format <format-word> <version>
void ParserPly::ReadFormat() {
  format = ReadToken();
  ReadToken();
  ScanFloat(tokenText, tokenText + kTokenCapacity, version);
  if (document) {
    document->format = format == TOKEN_ASCII                   ? ostrel::PlyFormat::Ascii
                       : format == TOKEN_BINARY_BIG_ENDIAN     ? ostrel::PlyFormat::BinaryBigEndian
                       : format == TOKEN_BINARY_LITTLE_ENDIAN ? ostrel::PlyFormat::BinaryLittleEndian
                                                               : ostrel::PlyFormat::None;
    document->version = tokenText;
    ++declarations;
  }

  KAVbinBufferedInput* byteInput = binLexer->GetInput();
  const char* name = "";
  if (format == TOKEN_ASCII) {
    name = "ascii";
  } else if (format == TOKEN_BINARY_BIG_ENDIAN) {
    name = "bin big endian";
    byteInput->SetInputEndianness(KAV_BIG_ENDIAN);
  } else if (format == TOKEN_BINARY_LITTLE_ENDIAN) {
    name = "bin little endian";
    byteInput->SetInputEndianness(KAV_LITTLE_ENDIAN);
  }
  *output << "format: " << name << ", version " << version << endLine;
}

// element <name> <count>
void ParserPly::ReadElementDef() {
  ReadToken();
  if (!elements) elements = new CorvelPtrArray<plyElement*>(8, 4);
  plyElement* element = new plyElement(tokenText);
  // A list that cannot grow deletes the record; it fails like its allocation.
  if (!elements->AddItem(element)) throw std::bad_alloc();
  currentElement = element;
  ReadToken();
  // A count word without a number leaves the count at 0.
  ScanInt32(tokenText, element->count);
  if (document) {
    ostrel::PlyElementInfo info;
    info.name = element->name;
    info.count = element->count;
    document->MutableElements().push_back(std::move(info));
    document->Columns().emplace_back();
    ++declarations;
  }
  *output << element->count << ' ' << element->name << endLine;
}

// property <type> <name>  |  property list <count-type> <item-type> <name>
void ParserPly::ReadPropertyDef() {
  std::int32_t countType = -1;
  std::int32_t type = TypeCode(ReadToken());
  std::string typeWord = tokenText, countTypeWord;
  if (type == TOKEN_LIST) {
    countType = TypeCode(ReadToken());
    countTypeWord = tokenText;
    type = TypeCode(ReadToken());
    typeWord = tokenText;
  }
  ReadToken();
  // A property before any element of this header belongs to nothing: dropped.
  if (!currentElement) return;
  if (document && !document->Elements().empty()) {
    ostrel::PlyPropertyInfo info;
    info.name = tokenText;
    info.isList = countType != -1;
    info.type = DocumentType(type);
    info.countType = info.isList ? DocumentType(countType) : ostrel::PlyType::None;
    info.typeWord = std::move(typeWord);
    info.countTypeWord = std::move(countTypeWord);
    info.notKept = "not read";
    document->MutableElements().back().properties.push_back(std::move(info));
    ++declarations;
  }
  plyProperty* property = new plyProperty(countType, tokenText, type);
  if (!currentElement->properties.AddItem(property)) {
    delete property;
    throw std::bad_alloc();
  }
  *output << "  ";
  if (property->IsList()) *output << "list, count:" << TypeName(countType) << ", ";
  *output << property->name << ':' << TypeName(type) << endLine;
}

std::int32_t ParserPly::TypeCode(std::int32_t token) const {
  if (token == TOKEN_IDENTIFIER)
    if (std::int32_t sized = SizedTypeToken(tokenText)) return sized;
  return token;
}

ostrel::PlyType ParserPly::DocumentType(std::int32_t type) {
  return IsTypeToken(type) ? ostrel::PlyType(1 + type - TOKEN_CHAR) : ostrel::PlyType::None;
}

void ParserPly::KeepHeaderLine(ostrel::PlyHeaderLine::Kind kind) {
  if (!document) return;
  ostrel::PlyHeaderLine line;
  line.kind = kind;
  line.declarationsBefore = declarations;
  // The keyword's whitespace byte is behind the read position; a keyword
  // that ended its line, or the input, has no text.
  if (tokenEnd != '\n' && tokenEnd != 0) {
    char chunk[256];
    std::uint64_t at = input->Position();
    for (;;) {
      const std::uint64_t left = input->Size() > at ? input->Size() - at : 0;
      const std::size_t n = input->ReadAt(at, chunk, std::size_t(std::min<std::uint64_t>(sizeof chunk, left)));
      const char* end = static_cast<const char*>(std::memchr(chunk, '\n', n));
      line.text.append(chunk, end ? std::size_t(end - chunk) : n);
      if (end || n < sizeof chunk) break;
      at += n;
    }
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  }
  document->comments.push_back(std::move(line));
}

const char* ParserPly::TypeName(std::int32_t type) const {
  return IsTypeToken(type) ? typeNames[type - TOKEN_CHAR] : "unknown";
}
