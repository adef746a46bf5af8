/*
 * Builds a TLineList by scanning its own copy of the text with TTextLines and storing each line's
 * start and length; indexing turns a stored span back into a view, and LoadLines takes all of a
 * stream's remaining bytes.
 */
#include "modellib/io/lines.h"

#include "modellib/io/error_base.h"
#include "modellib/io/stream.h"

TLineList::TLineList(std::string text) : FText(std::move(text)) {
  TTextLines lines(FText);
  std::string_view line;
  // Each line is a view into FText, so subtracting FText.data() gives its offset.
  while (lines.Next(line))
    FLines.push_back({static_cast<size_t>(line.data() - FText.data()), line.size()});
}

std::string_view TLineList::operator[](int64_t index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  const TSpan& span = FLines[static_cast<size_t>(index)];
  return std::string_view(FText).substr(span.FStart, span.FLength);
}

TLineList LoadLines(TByteStream& stream) {
  std::string text(stream.Rest());
  stream.Seek(stream.Remaining());
  return TLineList(std::move(text));
}
