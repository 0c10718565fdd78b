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
/// `outFile` when given), with `env` set on top of this process's environment. Returns the exit
/// code, or 128 + the signal that ended it.
inline int runGame(const std::vector<std::string>& args, const std::string& errFile = "/dev/null",
                   const std::string& outFile = "",
                   const std::vector<std::pair<std::string, std::string>>& env = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(errFile.c_str(), "w", stderr)) _exit(126);
    if (!outFile.empty() && !freopen(outFile.c_str(), "w", stdout)) _exit(126);
    setenv("ALSOFT_DRIVERS", "null", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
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
