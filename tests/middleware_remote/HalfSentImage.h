// An image that its writer stopped half way through sending to another
// process, which has read all that came and waits for the rest.
#pragma once

#include <string>

#include "RemoteSystem.h"

namespace remote_test
{
// Injects a 14.5 MB image into inPort ("W.CameraImage_in") of writer, which
// sends it on to reader. reader is stopped meanwhile, so that the image
// backs up; writer is stopped once some of it has reached reader, far more
// than any answer to reader's own questions; then reader goes on and reads
// all that came. False when the machine's socket buffers took the whole
// image at once. What went wrong is added to the test's failures.
bool sendHalfAnImage(RemoteSystem& system, const std::string& inPort, ChildProcess& writer,
                     ChildProcess& reader);
}  // namespace remote_test
