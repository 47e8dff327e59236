// Stands in for the 100 ms pauses of the wait for an answer: counts them and
// can act during a chosen one, as a person answering late would.
#pragma once

#include <functional>
#include <map>

#include "ConfirmationDialogue.h"

class ScriptedPauses
{
public:
  ScriptedPauses()
  {
    confirmation_dialogue::setAnswerPause([this] {
      ++m_count;
      auto action = m_actions.find(m_count);
      if (action != m_actions.end())
        action->second();
    });
  }
  ~ScriptedPauses() { confirmation_dialogue::setAnswerPause(nullptr); }

  // Runs action during the pause with this number, counted from the last take.
  void during(long pause, std::function<void()> action) { m_actions[pause] = std::move(action); }
  // The pauses since the last call; the numbering and the actions start over.
  long take()
  {
    const long count = m_count;
    m_count = 0;
    m_actions.clear();
    return count;
  }

private:
  long m_count = 0;
  std::map<long, std::function<void()>> m_actions;
};
