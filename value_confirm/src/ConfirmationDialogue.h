// The pause between two looks at the answer port while the component waits
// for a person's yes or no.
#pragma once

#include <functional>

namespace confirmation_dialogue
{
// One pause between two looks at the answer port: 100 ms of sleep unless
// replaced.
using AnswerPause = std::function<void()>;

// Puts pause in place of the sleep, so that a test can count the pauses or
// answer during one without waiting; an empty function brings the sleep back.
void setAnswerPause(AnswerPause pause);
}  // namespace confirmation_dialogue
