#include "modellib/io/fields.h"

#include "modellib/io/error_base.h"
#include "modellib/io/text.h"

bool TFieldScanner::NextRest(std::string_view& field, std::string& decoded) {
  const size_t n = FLine.size();
  bool found = true;
  if (FPos < n) {
    // A quoted field.
    const size_t start = FPos + 1;
    size_t j = start;
    bool doubled = false;
    while (j < n) {
      if (FLine[j] != '"') {
        ++j;
      } else if (j + 1 < n && FLine[j + 1] == '"') {
        doubled = true;
        j += 2;
      } else {
        break;
      }
    }
    field = FLine.substr(start, j - start);
    if (doubled) {
      decoded.clear();
      for (size_t k = start; k < j; ++k) {
        decoded.push_back(FLine[k]);
        if (FLine[k] == '"') ++k;  // the second of a doubled quote
      }
      field = decoded;
    }
    FPos = j + 1 < n ? j + 1 : n;  // past the closing quote
  } else if (FNotFirst) {
    field = {};  // a comma with nothing after it
  } else {
    found = false;  // a line of blanks
  }
  SkipBlanks();
  FNotFirst = true;
  return found;
}

const std::string& TFieldList::operator[](int64_t index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  return FItems[static_cast<size_t>(index)];
}

TFieldList SplitFields(std::string_view text) {
  TFieldList fields;
  SplitFields(text, fields);
  return fields;
}

void SplitFields(std::string_view text, TFieldList& fields) {
  // Fields are assigned into the strings already in the list so that a loop
  // over many lines keeps reusing their buffers.
  TFieldScanner scanner(text);
  std::string decoded;
  std::string_view field;
  size_t count = 0;
  while (scanner.Next(field, decoded)) {
    if (count == fields.FItems.size()) fields.FItems.emplace_back();
    fields.FItems[count++].assign(field);
  }
  fields.FItems.resize(count);
}

std::string_view TFieldViews::operator[](int64_t index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  return FItems[static_cast<size_t>(index)];
}

void SplitFieldViews(std::string_view line, TFieldViews& fields) {
  fields.FItems.clear();
  if (line.find('"') != line.npos) {
    // Decoded fields need storage of their own, kept until the next split.
    SplitFields(line, fields.FQuoted);
    for (const std::string& item : fields.FQuoted.FItems) fields.FItems.emplace_back(item);
    return;
  }
  TFieldScanner scanner(line);
  std::string unused;
  std::string_view field;
  while (scanner.Next(field, unused)) fields.FItems.push_back(field);
}

void TLineFields::Reset(std::string_view line) {
  FLine = line;
  FQuoted = line.find('"') != line.npos;
  if (FQuoted) SplitFieldViews(line, FViews);
  FScanner = TFieldScanner(FQuoted ? std::string_view() : line);
  FCurrentIndex = -1;
}

std::string_view TLineFields::Field(int64_t k) {
  if (FQuoted) return FViews[k];
  if (k < 0) throw ListIndexError(k);
  // A field before the one read last: scan the line again from its start.
  if (k < FCurrentIndex) {
    FScanner = TFieldScanner(FLine);
    FCurrentIndex = -1;
  }
  while (FCurrentIndex < k) {
    if (!FScanner.Next(FCurrent, FDecoded)) throw ListIndexError(k);
    ++FCurrentIndex;
  }
  return FCurrent;
}
