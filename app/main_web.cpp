// skyfang in the browser: the same run as the desktop's, stepped from the page's animation frames.
// The page turns its URL parameters into the command line (browser/loader.js).
#include <emscripten.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine/engine.h"

#include "app/cli.h"
#include "app/session.h"
#include "engine/log.h"
#include "game/settings/GameSettings.h"

using namespace sf;

namespace {

GameSession* session = nullptr;  // lives as long as the page: main returns before the first frame

// The page shows the end of a run (a bot's clear, a bad flag) and tests wait for it.
EM_JS(void, sfRunEnded, (int code), {
  if (Module.onRunEnded) Module.onRunEnded(code);
});

// The page may talk to the game's input from here on (browser/device.js).
EM_JS(void, sfGameReady, (), {
  if (Module.onGameReady) Module.onGameReady();
});

void frame() {
  if (session->step()) return;
  const int code = session->finish();
  emscripten_cancel_main_loop();
  log::info("exit code " + std::to_string(code));
  sfRunEnded(code);
}

}  // namespace

// The world dump (as --dump writes it), for the browser tests to read the game's state through
// the page; empty before the run has started. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skyfang_dump() {
  static std::string text;
  text = session && session->started() ? session->engine().dumpText() : std::string();
  return text.c_str();
}

// The bytes malloc has handed out and not had back (the heap's live size; the WebAssembly memory
// around it only grows), for the benchmark.
extern "C" EMSCRIPTEN_KEEPALIVE double sf_mallinfo() { return double(mallinfo().uordblks); }

int main(int argc, char** argv) {
  auto launched = std::chrono::steady_clock::now();
  AppOptions o;
  CliResult r = parseCommandLine(argc, argv, o);
  if (r.exitCode >= 0) {
    printCliResult(r);
    sfRunEnded(r.exitCode);
    return r.exitCode;
  }
  const bool namedSettings = !o.settings.empty();
  if (!namedSettings && !o.bot) o.settings = settings::defaultPath();
  session = new GameSession(std::move(o), namedSettings, argv[0], launched);
  if (int code = session->start(); code >= 0) {
    sfRunEnded(code);
    return code;
  }
  sfGameReady();
  // 0 fps: each of the browser's animation frames; the loop never returns here.
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
