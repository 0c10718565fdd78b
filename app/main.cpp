// skyfang: the game, its headless runner, bots and benchmarks, in one executable.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "app/cli.h"
#include "app/session.h"
#include "engine/log.h"
#include "game/settings/GameSettings.h"

using namespace sf;

int main(int argc, char** argv) {
  auto launched = std::chrono::steady_clock::now();
  AppOptions o;
  CliResult r = parseCommandLine(argc, argv, o);
  if (r.exitCode >= 0) {
    printCliResult(r);
    return r.exitCode;
  }
  const bool namedSettings = !o.settings.empty();
  // The autopilot keeps the default settings in memory unless given a file.
  if (!namedSettings && !o.bot) o.settings = settings::defaultPath();
  GameSession session(std::move(o), namedSettings, argv[0], launched);
  if (int code = session.start(); code >= 0) return code;
  while (session.step())
    if (double wait = session.secondsToWait(); wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  return session.finish();
}
