// Desktop services for the device module: the web opener (xdg-open, spawned with an argument
// vector, never a shell), the SDL clipboard and the route check.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/io/device_module.h"

namespace sf {

/// Spawns argv[0] (looked up on PATH) with these arguments and no shell. The child's pid, or -1
/// with the reason in *error.
pid_t spawnProcess(const std::vector<std::string>& argv, std::string* error = nullptr);

/// True when a routing table (the text of /proc/net/route, and of /proc/net/ipv6_route) has an
/// active default route.
bool hasDefaultRoute(const std::string& ipv4Table, const std::string& ipv6Table);

/// This platform's services: SdlDesktop on the desktop, the browser's own in the web build.
std::unique_ptr<DesktopServices> makeDesktopServices();

class SdlDesktop : public DesktopServices {
 public:
  /// `opener`: the program given each address as its only argument.
  explicit SdlDesktop(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  ~SdlDesktop() override;
  bool openUrl(const std::string& url) override;
  void setClipboard(const std::string& text) override;
  bool hasRouteOut() override;
  void poll() override;

 private:
  std::string opener_;
  std::vector<pid_t> children_;
};

}  // namespace sf
