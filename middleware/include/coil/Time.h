// Pauses of the calling thread.
#pragma once

namespace coil
{
void usleep(unsigned long microseconds);
void sleep(unsigned int seconds);
}  // namespace coil
