/*
 * Drives one component through its lifecycle: start calls onStartup and makes it INACTIVE,
 * activate, deactivate and reset move it between INACTIVE, ACTIVE and ERROR, and stop deactivates
 * it if needed, calls onShutdown and returns it to CREATED. In periodic mode a thread applies
 * pending configuration and runs one period at each deadline, calling onExecute and onStateUpdate
 * while ACTIVE or onError while in ERROR; in stepped mode a period runs only when tick is called.
 * A state change asked for from another thread is queued as a Pending on the caller's stack, and
 * the caller waits on m_done until the thread has performed it between periods. A callback that
 * fails or throws is reported and puts the component in ERROR, followed by onAborting.
 */
#include "rtm/ExecutionContext.h"

#include <chrono>
#include <exception>

#include "rtm/FaultReport.h"
#include "rtm/RTObject.h"
#include "rtm/ReturnCodeName.h"

namespace RTC
{
namespace
{
// Passed as the context id to every callback.
const UniqueId kContextId = 0;
}  // namespace

ExecutionContext::ExecutionContext(RTObject_impl& component, double rateHz, bool stepped)
    : m_component(component), m_rateHz(rateHz > 0 ? rateHz : 1000.0), m_stepped(stepped)
{
}

ExecutionContext::~ExecutionContext()
{
  stop();
}

void ExecutionContext::start()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second start does nothing; clearing m_stopRequested lets a restarted thread run.
    if (m_started)
      return;
    m_started = true;
    m_stopRequested = false;
  }
  // The result of onStartup is not checked: the component becomes INACTIVE either way.
  invoke("onStartup", &RTObject_impl::onStartup);
  m_state = INACTIVE_STATE;
  // In stepped mode no thread runs; tick drives each period.
  if (!m_stepped)
    m_thread = std::thread(&ExecutionContext::threadMain, this);
}

void ExecutionContext::stop()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started)
      return;
    m_started = false;
    m_stopRequested = true;
  }
  // Wakes the thread from its wait so it sees m_stopRequested before the next deadline.
  m_wake.notify_all();
  if (m_thread.joinable())
    m_thread.join();
  // After the join no period can run, so these callbacks have the component to themselves; an
  // ACTIVE component is deactivated before onShutdown.
  if (m_state == ACTIVE_STATE)
    invoke("onDeactivated", &RTObject_impl::onDeactivated);
  invoke("onShutdown", &RTObject_impl::onShutdown);
  m_state = CREATED_STATE;
}

ReturnCode_t ExecutionContext::activate()
{
  return submit(Request::Activate);
}

ReturnCode_t ExecutionContext::deactivate()
{
  return submit(Request::Deactivate);
}

ReturnCode_t ExecutionContext::reset()
{
  return submit(Request::Reset);
}

ReturnCode_t ExecutionContext::submit(Request request)
{
  // On the context thread a queued request would wait for itself forever, so such calls, and all
  // calls in stepped mode, are performed at once after the pending configuration.
  if (m_stepped || std::this_thread::get_id() == m_thread.get_id())
  {
    m_component.configuration().applyPending();
    return perform(request);
  }
  // Lives on this stack frame; the thread sets result and finished under the mutex before it
  // notifies, so the wait ends before the frame goes away.
  Pending pending{request, false, RTC_OK};
  std::unique_lock<std::mutex> lock(m_mutex);
  // With no running thread, nothing would ever finish the request.
  if (!m_started)
    return PRECONDITION_NOT_MET;
  m_requests.push_back(&pending);
  m_wake.notify_all();
  m_done.wait(lock, [&pending] { return pending.finished; });
  return pending.result;
}

ReturnCode_t ExecutionContext::perform(Request request)
{
  switch (request)
  {
    case Request::Activate:
    {
      // Activation only from INACTIVE; from ACTIVE or ERROR it fails without calling back.
      if (m_state != INACTIVE_STATE)
        return PRECONDITION_NOT_MET;
      ReturnCode_t result = invoke("onActivated", &RTObject_impl::onActivated);
      if (result != RTC_OK)
      {
        enterError("onActivated", result);
        return result;
      }
      m_state = ACTIVE_STATE;
      return RTC_OK;
    }
    case Request::Deactivate:
    {
      if (m_state != ACTIVE_STATE)
        return PRECONDITION_NOT_MET;
      ReturnCode_t result = invoke("onDeactivated", &RTObject_impl::onDeactivated);
      if (result != RTC_OK)
      {
        enterError("onDeactivated", result);
        return result;
      }
      m_state = INACTIVE_STATE;
      return RTC_OK;
    }
    case Request::Reset:
    {
      // Only a component in ERROR can be reset; if onReset fails it stays in ERROR.
      if (m_state != ERROR_STATE)
        return PRECONDITION_NOT_MET;
      ReturnCode_t result = invoke("onReset", &RTObject_impl::onReset);
      if (result == RTC_OK)
        m_state = INACTIVE_STATE;
      return result;
    }
  }
  // Reached only by a Request value outside the listed cases.
  return BAD_PARAMETER;
}

void ExecutionContext::tick()
{
  m_component.configuration().applyPending();
  runPeriod();
}

void ExecutionContext::runPeriod()
{
  // An INACTIVE component gets no callback in a period.
  if (m_state == ACTIVE_STATE)
  {
    ReturnCode_t result = invoke("onExecute", &RTObject_impl::onExecute);
    if (result != RTC_OK)
    {
      enterError("onExecute", result);
      // onStateUpdate is skipped in a period whose onExecute failed.
      return;
    }
    result = invoke("onStateUpdate", &RTObject_impl::onStateUpdate);
    if (result != RTC_OK)
      enterError("onStateUpdate", result);
  }
  else if (m_state == ERROR_STATE)
  {
    invoke("onError", &RTObject_impl::onError);
  }
}

void ExecutionContext::enterError(const char* callbackName, ReturnCode_t result)
{
  reportFault(m_component.getInstanceName(),
              std::string(callbackName) + " gave " + returnCodeName(result) +
                  "; the component is in the error state until reset");
  m_state = ERROR_STATE;
  // The state is already ERROR when onAborting runs, and its result is not used.
  invoke("onAborting", &RTObject_impl::onAborting);
}

ReturnCode_t ExecutionContext::invoke(const char* name,
                                      ReturnCode_t (RTObject_impl::*callback)(UniqueId))
{
  try
  {
    return (m_component.*callback)(kContextId);
  }
  catch (const std::exception& e)
  {
    reportFault(m_component.getInstanceName(), std::string(name) + " threw: " + e.what());
  }
  catch (const CORBA::Exception& e)
  {
    reportFault(m_component.getInstanceName(), std::string(name) + " threw CORBA::" + e._name());
  }
  catch (...)
  {
    reportFault(m_component.getInstanceName(), std::string(name) + " threw an exception");
  }
  // Any exception counts as RTC_ERROR, so the caller enters the error state as it would for a
  // returned error.
  return RTC_ERROR;
}

void ExecutionContext::threadMain()
{
  using Clock = std::chrono::steady_clock;
  // Example: 250 Hz gives a 4 ms period.
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_rateHz));
  // The first period runs at once.
  auto deadline = Clock::now();
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopRequested)
  {
    // State changes and configuration run between cycles, never during one.
    while (!m_requests.empty())
    {
      Pending* pending = m_requests.front();
      m_requests.pop_front();
      // The lock is released around the callbacks so other threads can queue requests meanwhile.
      lock.unlock();
      m_component.configuration().applyPending();
      pending->result = perform(pending->request);
      lock.lock();
      pending->finished = true;
      m_done.notify_all();
    }
    // An early wakeup, from a new request or from stop, loops back to serve requests and recheck
    // the deadline.
    if (Clock::now() < deadline)
    {
      m_wake.wait_until(lock, deadline);
      continue;
    }
    lock.unlock();
    tick();
    lock.lock();
    deadline += period;
    // Deadlines move by whole periods so the rate holds on average; after an overrun they restart
    // from now, so at 1000 Hz a 5 ms period is not followed by four quick catch-up periods.
    if (deadline < Clock::now())
      deadline = Clock::now();
  }
  // Nobody waits forever on a request that came too late.
  for (Pending* pending : m_requests)
  {
    pending->result = PRECONDITION_NOT_MET;
    pending->finished = true;
  }
  m_requests.clear();
  m_done.notify_all();
}
}  // namespace RTC
