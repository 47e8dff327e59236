/*
 * Supplies the terminal for a real run. The window and the key polling go to the one shared
 * platform window service, the pause puts the calling thread to sleep, and the console is standard
 * output.
 */
#include "FusionTerminal.h"

#include <iostream>
#include <thread>

#include "platform/Console.h"
#include "platform/WindowService.h"

namespace fusion
{
namespace
{
class LocalTerminal : public FusionTerminal
{
public:
  void show(const std::string& title, const cv::Mat& image) override
  {
    platform::WindowService::instance().show(title, image);
  }
  int pollKey(int timeoutMs, const std::vector<std::string>& windows) override
  {
    return platform::WindowService::instance().pollKey(timeoutMs, windows);
  }
  void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
  void clearConsole() override { platform::clearConsole(); }
  std::ostream& console() override { return std::cout; }
};
}  // namespace

// Each call gives a new terminal object, but show and pollKey of every such terminal go to the
// same WindowService::instance().
std::shared_ptr<FusionTerminal> makeLocalTerminal()
{
  return std::make_shared<LocalTerminal>();
}
}  // namespace fusion
