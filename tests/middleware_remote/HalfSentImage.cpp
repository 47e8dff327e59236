/*
 * Makes a writer stop partway through sending a large image to a reader. It stops the reader and
 * injects the image, then waits until at least 16 KiB lie unread in the socket queues between the
 * two processes. It then stops the writer and records the queue counts. It resumes the reader and
 * waits until both queues are empty. The function reports whether the recorded bytes fell short of
 * the whole image.
 */
#include "HalfSentImage.h"

#include "SocketQueues.h"

namespace remote_test
{
bool sendHalfAnImage(RemoteSystem& system, const std::string& inPort, ChildProcess& writer,
                     ChildProcess& reader)
{
  // 3 bytes for each of 2200 × 2200 pixels: 14,520,000 bytes.
  const unsigned long imageBytes = 3ul * 2200 * 2200;
  const unsigned long someOfTheImage = 16 * 1024;
  reader.suspend();
  EXPECT_TRUE(succeeded(system.ctl({"inject", inPort, "2200x2200:7"})));
  EXPECT_TRUE(eventually([&] {
    return queuedBytes(writer.pid(), reader.pid()).unread >= someOfTheImage;
  })) << "waited for the writer to send "
      << someOfTheImage << " bytes of the image; " << queuedBytes(writer.pid(), reader.pid()).unread
      << " came\n"
      << writer.describe() << reader.describe();
  writer.suspend();
  const QueuedBytes sent = queuedBytes(writer.pid(), reader.pid());
  reader.resume();
  EXPECT_TRUE(eventually([&] {
    const QueuedBytes left = queuedBytes(writer.pid(), reader.pid());
    return left.unread == 0 && left.unsent == 0;
  })) << "waited for the reader to read what the writer sent\n"
      << reader.describe();
  // The recorded counts are what had left the writer when it stopped; for example, 300,000 bytes
  // is less than 14,520,000 and gives true.
  return sent.unread + sent.unsent < imageBytes;
}
}  // namespace remote_test
