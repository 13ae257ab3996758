#include "grid/text_store.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace grid {
namespace {
constexpr std::uint64_t kMaxRowBytes = std::numeric_limits<std::uint32_t>::max();
// Span slots a row starts with when there is no row before it to go by.
constexpr std::uint32_t kFirstSpans = 8;
// Bytes of the first buffer of a row when there is no row before it to go by.
constexpr std::uint64_t kFirstBytes = 32;
}  // namespace

void TTextStore::Set(int col, int row, std::string_view text) {
  TRow& r = rows_[static_cast<std::size_t>(row)];
  // A text taken from this very row would move or be overwritten under our feet.
  const char* base = r.Chars.get();
  if (base && !text.empty() && !std::less<const char*>()(text.data(), base) &&
      std::less<const char*>()(text.data(), base + r.Capacity)) {
    const std::string copy(text);
    Set(col, row, copy);
    return;
  }
  if (text.size() > kMaxRowBytes) throw std::length_error("Grid row text too long");
  const auto c = static_cast<std::uint32_t>(col);
  const auto len = static_cast<std::uint32_t>(text.size());
  if (c >= r.SpanCount) {
    if (len == 0) return;  // an empty cell past the row's last one is already empty
    if (!r.Spans)
      StartRow(r, row, c + 1);
    else if (c >= r.SpanCapacity)
      GrowSpans(r, c + 1, cols_);
    std::fill(r.Spans.get() + r.SpanCount, r.Spans.get() + c + 1, TSpan{0, 0});
    r.SpanCount = c + 1;
  }
  TSpan& s = r.Spans[c];
  if (len <= s.Length) {
    // Fits where the old text was.
    if (len) std::memcpy(r.Chars.get() + s.Offset, text.data(), len);
    r.Garbage += s.Length - len;
    s.Length = len;
  } else {
    r.Garbage += s.Length;
    s.Length = 0;
    Reserve(r, len);
    std::memcpy(r.Chars.get() + r.Used, text.data(), len);
    s = {r.Used, len};
    r.Used += len;
  }
  if (r.Garbage > r.Used - r.Garbage) DropGarbage(r);
}

void TTextStore::StartRow(TRow& r, int row, std::uint32_t spans) {
  std::uint32_t hint_spans = kFirstSpans;
  std::uint64_t hint_bytes = 0;
  const auto index = static_cast<std::size_t>(row);
  if (last_started_ < rows_.size() && last_started_ != index) {
    const TRow& previous = rows_[last_started_];
    hint_spans = std::max(previous.SpanCount, 1u);
    hint_bytes = previous.Used - previous.Garbage;
  }
  last_started_ = index;
  const std::uint32_t capacity = std::max(spans, std::min(cols_, hint_spans));
  r.Spans.reset(new TSpan[capacity]);
  r.SpanCapacity = capacity;
  // A little more than the row before, so that a slightly longer row fits at once.
  if (hint_bytes) Repack(r, std::min(hint_bytes + hint_bytes / 8, kMaxRowBytes));
}

void TTextStore::GrowSpans(TRow& r, std::uint32_t need, std::uint32_t cols) {
  const std::uint64_t doubled = 2 * std::uint64_t(r.SpanCapacity);
  const auto capacity = static_cast<std::uint32_t>(std::max<std::uint64_t>(need, std::min<std::uint64_t>(cols, doubled)));
  std::unique_ptr<TSpan[]> spans(new TSpan[capacity]);
  std::copy_n(r.Spans.get(), r.SpanCount, spans.get());
  r.Spans = std::move(spans);
  r.SpanCapacity = capacity;
}

void TTextStore::Reserve(TRow& r, std::size_t extra) {
  if (std::uint64_t(r.Used) + extra <= r.Capacity) return;
  const std::uint64_t live = r.Used - r.Garbage;
  const std::uint64_t target = live + extra;
  if (target > kMaxRowBytes) throw std::length_error("Grid row text too long");
  // Mostly dead text: packing it frees enough room. Otherwise the buffer doubles.
  std::uint64_t capacity = r.Garbage > live ? std::max<std::uint64_t>(target, r.Capacity)
                                            : std::max({target, 2 * std::uint64_t(r.Capacity), kFirstBytes});
  Repack(r, std::min(capacity, kMaxRowBytes));
}

void TTextStore::Repack(TRow& r, std::uint64_t capacity) {
  std::unique_ptr<char[]> chars(capacity ? new char[capacity] : nullptr);
  std::uint32_t used = 0;
  if (r.Garbage == 0) {
    if (r.Used) std::memcpy(chars.get(), r.Chars.get(), r.Used);
    used = r.Used;
  } else {
    for (std::uint32_t i = 0; i < r.SpanCount; ++i) {
      TSpan& s = r.Spans[i];
      if (s.Length == 0) {
        s.Offset = 0;
        continue;
      }
      std::memcpy(chars.get() + used, r.Chars.get() + s.Offset, s.Length);
      s.Offset = used;
      used += s.Length;
    }
  }
  r.Chars = std::move(chars);
  r.Capacity = static_cast<std::uint32_t>(capacity);
  r.Used = used;
  r.Garbage = 0;
}

void TTextStore::DropGarbage(TRow& r) {
  const std::uint32_t live = r.Used - r.Garbage;
  if (live == 0) {
    r = TRow();  // every cell of the row is empty again
    return;
  }
  // The row holds more than twice its live text, so this shrinks it.
  Repack(r, 2 * std::uint64_t(live));
}

void TTextStore::Resize(int cols, int rows) {
  const auto new_cols = static_cast<std::uint32_t>(std::max(cols, 0));
  rows_.resize(static_cast<std::size_t>(std::max(rows, 0)));
  if (last_started_ >= rows_.size()) last_started_ = SIZE_MAX;
  if (new_cols < cols_)
    for (TRow& r : rows_) {
      if (r.SpanCount <= new_cols) continue;
      for (std::uint32_t i = new_cols; i < r.SpanCount; ++i) r.Garbage += r.Spans[i].Length;
      r.SpanCount = new_cols;
      if (r.Garbage > r.Used - r.Garbage) DropGarbage(r);
    }
  cols_ = new_cols;
}

void TTextStore::Clear() {
  for (TRow& r : rows_) r = TRow();
  last_started_ = SIZE_MAX;
}

}  // namespace grid
