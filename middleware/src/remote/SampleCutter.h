// Cuts the samples waiting for one link into calls: a call carries the rest
// of the sample under way, then whole waiting samples, up to a budget of
// bytes; a sample larger than what is left goes on in the next calls. So a
// call carries all that waits, and a large sample moves in pieces, each
// within the call time-out.
#pragma once

#include <vector>

#include "OutgoingQueue.h"

namespace RTC
{
struct SamplePiece
{
  unsigned long long number;  // on the link, from 1 in the order written
  CdrSample sample;
  size_t offset;
  size_t length;

  bool last() const { return offset + length == sample->bufSize(); }
};

class SampleCutter
{
public:
  // What a piece costs beyond its bytes, counted against the budget.
  static const size_t kPieceOverhead;

  explicit SampleCutter(OutgoingQueue& queue) : m_queue(queue) {}

  // The next call's pieces, waiting for a sample when none is under way;
  // empty once the queue has closed and nothing is left to send, or its
  // deadline for handing out has passed.
  std::vector<SamplePiece> next(size_t budget);
  // The sample under way goes no further.
  void abandon() { m_underWay = SamplePiece{}; }

private:
  // Adds what fits of the sample under way to pieces.
  void cut(std::vector<SamplePiece>& pieces, size_t& budget);

  OutgoingQueue& m_queue;
  SamplePiece m_underWay{};  // its offset is where the next piece starts
  unsigned long long m_numbered = 0;
};
}  // namespace RTC
