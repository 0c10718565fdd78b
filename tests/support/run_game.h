// Runs the game's own executable from a test, as a player or a script would.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace sf::test {

/// Runs build/skyfang with `args` and waits for it; its stderr goes to `errFile` (and its stdout to
/// `outFile` when given). `env` entries "NAME=value" set a variable, "NAME" alone unsets it; `uid`
/// (when run as root) runs it as that user. Returns the exit code, or 128 + the signal that ended it.
inline int runGame(const std::vector<std::string>& args, const std::string& errFile = "/dev/null",
                   const std::string& outFile = "", const std::vector<std::string>& env = {}, int uid = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(errFile.c_str(), "w", stderr)) _exit(126);
    if (!outFile.empty() && !freopen(outFile.c_str(), "w", stdout)) _exit(126);
    setenv("ALSOFT_DRIVERS", "null", 1);
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos) unsetenv(e.c_str());
      else setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    if (uid >= 0 && (setgid(gid_t(uid)) != 0 || setuid(uid_t(uid)) != 0)) _exit(125);
    std::vector<char*> argv{const_cast<char*>(SKYFANG_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(SKYFANG_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace sf::test
