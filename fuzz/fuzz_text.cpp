// Feeds arbitrary bytes through the text primitives the readers chain: lines,
// fields of each line, and both number conversions of each field.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/alloc_budget.h"
#include "modellib/errors.h"
#include "modellib/io/fields.h"
#include "modellib/io/lines.h"
#include "modellib/io/numbers.h"
#include "modellib/io/stream.h"
#include "modellib/io/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAllocationBudget budget(size);
  TByteStream stream(std::string(reinterpret_cast<const char*>(data), size));
  const TLineList lines = LoadLines(stream);
  TFieldList fields;
  for (int64_t i = 0; i < lines.Count(); ++i) {
    SplitFields(lines[i], fields);
    for (const std::string& field : fields.FItems) {
      try {
        (void)ParseFloat(field, '.', ',');
      } catch (const ModelError&) {
      }
      try {
        (void)ParseFloat(field, ',', '.');
      } catch (const ModelError&) {
      }
      try {
        (void)ParseInt(field);
      } catch (const ModelError&) {
      }
    }
    // The raw line too: it keeps blanks and quotes that field splitting drops.
    try {
      (void)ParseFloat(lines[i], '.', ',');
    } catch (const ModelError&) {
    }
    try {
      (void)ParseInt(lines[i]);
    } catch (const ModelError&) {
    }
    (void)ReplaceAll(lines[i], "\"", "");
    (void)TrimBlanks(lines[i]);
  }
  return 0;
}
