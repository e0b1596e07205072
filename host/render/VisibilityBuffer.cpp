// ostrel's renderer - the depth buffer: at each pixel, the nearest surface drawn so far and which item it
// belongs to.
#include "VisibilityBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr std::int32_t kSub = ScreenVertex::kSubpixel;
constexpr std::int32_t kHalf = kSub / 2;  // a pixel centre's offset from its corner

// A positive float's bits order as the float does.
std::uint64_t Word(float nearness, std::uint32_t item) {
  std::uint32_t bits;
  std::memcpy(&bits, &nearness, sizeof bits);
  return std::uint64_t(bits) << 32 | item;
}

// The edge function of the directed edge p -> q: twice the signed area of
// (p, q, s) as a function of the point s, positive inside a triangle of
// positive area on every one of its three edges. It steps by constants from
// one pixel centre to the next.
struct Edge {
  std::int64_t stepX, stepY, atStart;

  Edge(ScreenVertex p, ScreenVertex q, std::int32_t sx, std::int32_t sy) {
    const std::int64_t dx = std::int64_t(q.x) - p.x, dy = std::int64_t(q.y) - p.y;
    stepX = -dy * kSub;
    stepY = dx * kSub;
    atStart = dx * (std::int64_t(sy) - p.y) - dy * (std::int64_t(sx) - p.x);
    // A centre exactly on the edge belongs to one of the two triangles that
    // share it: the edge's owner is told by its direction, and the two
    // triangles run along it in opposite directions.
    if (!(dy > 0 || (dy == 0 && dx < 0))) atStart -= 1;
  }
};

// A well-mixed 32-bit number for a pixel of an item: its bits do not follow
// the item or the pixel's neighbours.
std::uint32_t PixelHash(std::uint32_t item, std::int32_t x, std::int32_t y) {
  std::uint32_t h = item * 0x9E3779B1u ^ std::uint32_t(x) * 0x85EBCA77u ^ std::uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

}  // namespace

VisibilityBuffer::VisibilityBuffer(std::int32_t imageWidth, std::int32_t imageHeight)
    : width(imageWidth), height(imageHeight), words(std::size_t(imageWidth) * std::size_t(imageHeight)) {}

void VisibilityBuffer::Clear(std::int32_t from, std::int32_t to) {
  std::fill(words.Data() + std::size_t(from) * std::size_t(width),
            words.Data() + std::size_t(to) * std::size_t(width), std::uint64_t(0));
}

std::int64_t VisibilityBuffer::DrawTriangle(ScreenVertex a, ScreenVertex b, ScreenVertex c,
                                            std::uint32_t item) {
  // The pixels whose centres lie in the bounding box, within the image. Most
  // triangles of a large model cover no pixel centre at all and end here.
  const std::int32_t x0 = std::max(0, ScreenVertex::PixelFrom(std::min(a.x, std::min(b.x, c.x))));
  const std::int32_t x1 = std::min(width - 1, ScreenVertex::PixelUpTo(std::max(a.x, std::max(b.x, c.x))));
  if (x0 > x1) return 1;
  const std::int32_t y0 = std::max(0, ScreenVertex::PixelFrom(std::min(a.y, std::min(b.y, c.y))));
  const std::int32_t y1 = std::min(height - 1, ScreenVertex::PixelUpTo(std::max(a.y, std::max(b.y, c.y))));
  if (y0 > y1) return 1;
  std::int64_t area = (std::int64_t(b.x) - a.x) * (std::int64_t(c.y) - a.y) -
                      (std::int64_t(b.y) - a.y) * (std::int64_t(c.x) - a.x);
  if (area == 0) return 1;
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }

  const std::int32_t sx = x0 * kSub + kHalf, sy = y0 * kSub + kHalf;
  // Edge i is the one opposite vertex i: its value over the area is that
  // vertex's barycentric weight.
  const Edge e0(b, c, sx, sy), e1(c, a, sx, sy), e2(a, b, sx, sy);
  const float scale = 1.0f / float(area);
  const float na = a.nearness * scale, nb = b.nearness * scale, nc = c.nearness * scale;
  // A thin triangle across the image covers little of its box: wide boxes
  // are walked by the span each row covers, found from the edges, so that
  // the work is the rows and the pixels covered, never the box's area.
  const bool bySpans = x1 - x0 >= kSpanWidth;

  std::int64_t work = 1, row0 = e0.atStart, row1 = e1.atStart, row2 = e2.atStart;
  for (std::int32_t y = y0; y <= y1; ++y, row0 += e0.stepY, row1 += e1.stepY, row2 += e2.stepY) {
    std::int64_t from = 0, to = x1 - x0;
    if (bySpans && !(Span(row0, e0.stepX, from, to) && Span(row1, e1.stepX, from, to) &&
                     Span(row2, e2.stepX, from, to))) {
      ++work;
      continue;
    }
    work += 1 + (to - from + 1);
    std::uint64_t* pixel = words.Data() + std::size_t(y) * std::size_t(width) + std::size_t(x0 + from);
    std::int64_t w0 = row0 + from * e0.stepX, w1 = row1 + from * e1.stepX, w2 = row2 + from * e2.stepX;
    for (std::int64_t x = from; x <= to; ++x, ++pixel) {
      if ((w0 | w1 | w2) >= 0) Keep(pixel, Word(float(w0) * na + float(w1) * nb + float(w2) * nc, item));
      w0 += e0.stepX;
      w1 += e1.stepX;
      w2 += e2.stepX;
    }
  }
  return work;
}

bool VisibilityBuffer::Span(std::int64_t value, std::int64_t step, std::int64_t& from, std::int64_t& to) {
  // The pixels k of the row where value + k * step >= 0.
  if (step > 0) {
    if (value < 0) from = std::max(from, (-value + step - 1) / step);
  } else if (step < 0) {
    if (value < 0) return false;
    to = std::min(to, value / -step);
  } else if (value < 0) {
    return false;
  }
  return from <= to;
}

std::int64_t VisibilityBuffer::DrawDisc(ScreenVertex point, float radius, std::uint32_t item,
                                        std::uint32_t share) {
  // In fixed point, as the point is: the rows whose centre is within the
  // radius of the point, and in each the pixels whose centre is.
  const std::int32_t r = std::int32_t(radius * kSub);
  const std::int64_t r2 = std::int64_t(r) * r;
  const std::int32_t y0 = std::max(0, ScreenVertex::PixelFrom(point.y - r)),
                     y1 = std::min(height - 1, ScreenVertex::PixelUpTo(point.y + r));
  const std::uint64_t word = Word(point.nearness, item);
  std::int64_t work = 1;
  for (std::int32_t y = y0; y <= y1; ++y) {
    const std::int64_t dy = std::int64_t(y) * kSub + kHalf - point.y;
    const std::int32_t half = std::int32_t(std::sqrt(float(r2 - dy * dy)));
    const std::int32_t x0 = std::max(0, ScreenVertex::PixelFrom(point.x - half)),
                       x1 = std::min(width - 1, ScreenVertex::PixelUpTo(point.x + half));
    work += 1 + std::max(0, x1 - x0 + 1);
    std::uint64_t* row = words.Data() + std::size_t(y) * std::size_t(width);
    if (share == kWholeDisc) {
      for (std::int32_t x = x0; x <= x1; ++x) Keep(row + x, word);
    } else {
      for (std::int32_t x = x0; x <= x1; ++x)
        if (PixelHash(item, x, y) < share) Keep(row + x, word);
    }
  }
  return work;
}
