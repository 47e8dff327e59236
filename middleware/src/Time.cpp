/*
 * Sleeps on the calling thread for whole seconds or microseconds, through
 * std::this_thread::sleep_for.
 */
#include "coil/Time.h"

#include <chrono>
#include <thread>

namespace coil
{
void usleep(unsigned long microseconds)
{
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void sleep(unsigned int seconds)
{
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}
}  // namespace coil
