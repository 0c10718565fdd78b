// The desktop's opener, clipboard and route check.
#include "backends/sdl_input/desktop.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/engine.h"

extern char** environ;

namespace sf {

pid_t spawnProcess(const std::vector<std::string>& args, std::string* error) {
  if (args.empty()) {
    if (error) *error = "nothing to run";
    return -1;
  }
  std::vector<char*> argv;
  // The pointers borrow the strings in args, which outlive the spawn call; the cast only satisfies
  // the char* signature.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&fa);
  posix_spawnattr_init(&attr);
  // The opener reads nothing from us and starts with ordinary signal handling.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags the two sets above have no effect, and the child would inherit our blocked
  // and ignored signals through exec.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // The error number comes back as the return value, not in errno.
  if (rc != 0) {
    if (error) *error = args[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

bool hasDefaultRoute(const std::string& v4, const std::string& v6) {
  std::istringstream in4(v4);
  std::string line;
  std::getline(in4, line);  // header
  while (std::getline(in4, line)) {
    std::istringstream w(line);
    std::string iface, dest, gw, flags, refcnt, use, metric, mask;
    if (!(w >> iface >> dest >> gw >> flags >> refcnt >> use >> metric >> mask)) continue;
    unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    // Destination and mask both zero match every address. Flags are hex text: "0003" parses to 3,
    // and 3 & 1 is set, so the route is up.
    if (iface != "lo" && dest == "00000000" && mask == "00000000" && (f & 0x1)) return true;
  }
  std::istringstream in6(v6);
  // Unlike the IPv4 table, this one has no header line to skip.
  while (std::getline(in6, line)) {
    std::istringstream w(line);
    std::string dest, destLen, src, srcLen, next, metric, refcnt, use, flags, iface;
    if (!(w >> dest >> destLen >> src >> srcLen >> next >> metric >> refcnt >> use >> flags >> iface)) continue;
    unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    // Up, and not a reject route (which the kernel keeps on lo for unreachable networks).
    if (iface != "lo" && dest == std::string(32, '0') && destLen == "00" && (f & 0x1) && !(f & 0x200)) return true;
  }
  return false;
}

std::unique_ptr<DesktopServices> makeDesktopServices() { return std::make_unique<SdlDesktop>(); }

// A last sweep that does not block: openers still running are left to run, not waited for.
SdlDesktop::~SdlDesktop() { poll(); }

bool SdlDesktop::openUrl(const std::string& url) {
  std::string why;
  pid_t pid = spawnProcess({opener_, url}, &why);
  if (pid < 0) {
    log::error("openUrl: cannot start the opener: " + why);
    return false;
  }
  // Kept so that poll() can reap it. True means only that the opener started, not that a page was
  // shown.
  children_.push_back(pid);
  return true;
}

void SdlDesktop::setClipboard(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
    log::warning(std::string("clipboard: ") + SDL_GetError());
}

bool SdlDesktop::hasRouteOut() {
  auto slurp = [](const char* p) {
    // A file that cannot be opened gives an empty string, which counts as a table without routes.
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  return hasDefaultRoute(slurp("/proc/net/route"), slurp("/proc/net/ipv6_route"));
}

void SdlDesktop::poll() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // A child still running gives 0 and stays listed for the next call; finished ones would remain
    // zombies until reaped here.
    return waitpid(pid, &status, WNOHANG) != 0;  // reaped, or not ours any more
  });
}

}  // namespace sf
