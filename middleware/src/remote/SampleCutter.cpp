#include "SampleCutter.h"

#include <algorithm>

namespace RTC
{
namespace
{
// Below this, a new sample waits for the next call rather than start with
// a sliver.
const size_t kSmallestPiece = 4096;
}  // namespace

// The number, the sizes, the data's length and the padding before the next
// piece's number.
const size_t SampleCutter::kPieceOverhead = 32;

std::vector<SamplePiece> SampleCutter::next(size_t budget)
{
  std::vector<SamplePiece> pieces;
  // Past an orderly end's deadline nothing more goes, not even the rest of
  // a sample.
  if (!m_queue.handingOut())
    return pieces;
  if (!m_underWay.sample)
  {
    CdrSample sample = m_queue.pop();
    if (!sample)
      return pieces;
    m_underWay = SamplePiece{++m_numbered, std::move(sample), 0, 0};
  }
  budget = std::max(budget, kPieceOverhead + 1);
  cut(pieces, budget);
  while (!m_underWay.sample && budget >= kPieceOverhead + kSmallestPiece)
  {
    CdrSample sample = m_queue.popIfAny();
    if (!sample)
      break;
    m_underWay = SamplePiece{++m_numbered, std::move(sample), 0, 0};
    cut(pieces, budget);
  }
  return pieces;
}

void SampleCutter::cut(std::vector<SamplePiece>& pieces, size_t& budget)
{
  const size_t left = m_underWay.sample->bufSize() - m_underWay.offset;
  const size_t length = std::min(left, budget - kPieceOverhead);
  pieces.push_back(SamplePiece{m_underWay.number, m_underWay.sample, m_underWay.offset, length});
  budget -= kPieceOverhead + length;
  m_underWay.offset += length;
  if (length == left)
    m_underWay = SamplePiece{};
}
}  // namespace RTC
