// A window toolkit stand-in that records what the window thread asks of it.
// Its record outlives the backend, which the service owns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/WindowBackend.h"

namespace testing_support
{
// The state shared by the test and the backend. Every field is read and written under mutex, and
// changes go through update so that waitFor wakes up.
struct WindowRecord
{
  std::mutex mutex;
  std::condition_variable changed;
  // Every backend method adds its thread here, so a test can see which threads called the toolkit.
  std::set<std::thread::id> callingThreads;
  std::map<std::string, int> showCount;
  std::map<std::string, cv::Mat> lastImage;
  std::deque<platform::KeyPress> keysToPress;  // one a pump
  std::set<std::string> closedByUser;
  std::set<std::string> failing;         // their show throws
  std::chrono::milliseconds startUp{0};  // the first show takes this long
  int pumps = 0;
  bool closedAll = false;

  // Waits, at most half a minute, until condition holds under the lock.
  template <typename Condition>
  bool waitFor(Condition condition)
  {
    std::unique_lock<std::mutex> lock(mutex);
    // With a predicate, wait_for returns the predicate's value at the end, so the result is false
    // only when half a minute passed without the condition holding.
    return changed.wait_for(lock, std::chrono::seconds(30), condition);
  }
  template <typename Change>
  void update(Change change)
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      change();
    }
    // Notifies after the lock is released, so woken waiters do not block at once on the mutex.
    changed.notify_all();
  }
};

class FakeWindowBackend : public platform::WindowBackend
{
public:
  explicit FakeWindowBackend(std::shared_ptr<WindowRecord> record) : m_record(std::move(record)) {}

  void show(const std::string& title, const cv::Mat& image) override
  {
    // Only the first show sleeps startUp, and it does so outside the lock, so the test can still
    // read the record while it waits.
    if (m_firstShow)
      std::this_thread::sleep_for(m_record->startUp);
    m_firstShow = false;
    m_record->update([&] {
      m_record->callingThreads.insert(std::this_thread::get_id());
      // The throw unwinds through update: the lock_guard releases the mutex, but notify_all is
      // skipped. The thread is recorded, but the show is not counted.
      if (m_record->failing.count(title) > 0)
        throw std::runtime_error("cannot create the window");
      ++m_record->showCount[title];
      m_record->lastImage[title] = image;
    });
  }
  platform::KeyPress waitKey(int delayMs) override
  {
    platform::KeyPress key;
    m_record->update([&] {
      m_record->callingThreads.insert(std::this_thread::get_id());
      ++m_record->pumps;
      if (!m_record->keysToPress.empty())
      {
        key = m_record->keysToPress.front();
        m_record->keysToPress.pop_front();
      }
    });
    // Sleeps the delay only when the key code is -1, and outside the lock, so a pump with no key
    // takes about as long as a real wait while a pressed key returns at once.
    if (key.code == -1)
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return key;
  }
  bool isVisible(const std::string& title) override
  {
    // Locks directly without notifying, since it changes only callingThreads.
    std::lock_guard<std::mutex> lock(m_record->mutex);
    m_record->callingThreads.insert(std::this_thread::get_id());
    return m_record->closedByUser.count(title) == 0;
  }
  void closeAll() override
  {
    m_record->update([&] {
      m_record->callingThreads.insert(std::this_thread::get_id());
      m_record->closedAll = true;
    });
  }

private:
  std::shared_ptr<WindowRecord> m_record;
  // Belongs to this backend rather than the record, so the startUp delay happens once per backend.
  bool m_firstShow = true;
};
}  // namespace testing_support
