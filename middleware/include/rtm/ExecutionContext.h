// Runs one component's callbacks, periodically on a thread of its own or one
// step at a time for whoever calls tick().
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <rtm/idl/generated/RTC.hh>

namespace RTC
{
class RTObject_impl;

class ExecutionContext
{
public:
  // rateHz periods a second; stepped: no thread, tick() runs each period.
  ExecutionContext(RTObject_impl& component, double rateHz, bool stepped);
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;
  ~ExecutionContext();

  // Calls onStartup and, unless stepped, starts the thread.
  void start();
  // Deactivates an active component, calls onShutdown and ends the thread;
  // waits for a running cycle.
  void stop();

  // State changes run between cycles on the context's thread; these wait
  // for them and give the result.
  ReturnCode_t activate();
  ReturnCode_t deactivate();
  ReturnCode_t reset();
  LifeCycleState state() const { return m_state; }

  // One period: applies queued configuration, then runs the callbacks of the
  // current state. Only for a stepped context.
  void tick();

private:
  enum class Request
  {
    Activate,
    Deactivate,
    Reset
  };

  ReturnCode_t submit(Request request);
  ReturnCode_t perform(Request request);
  void runPeriod();
  void threadMain();
  // Calls a callback; an exception counts as an error result.
  ReturnCode_t invoke(const char* name, ReturnCode_t (RTObject_impl::*callback)(UniqueId));
  void enterError(const char* callbackName, ReturnCode_t result);

  RTObject_impl& m_component;
  const double m_rateHz;
  const bool m_stepped;
  std::atomic<LifeCycleState> m_state{CREATED_STATE};

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  struct Pending
  {
    Request request;
    bool finished;
    ReturnCode_t result;
  };
  std::deque<Pending*> m_requests;
  bool m_stopRequested = false;
  bool m_started = false;
  std::thread m_thread;
};
}  // namespace RTC
