// The cost of the streamed music and ambiences: one second of each, made as the audio module asks
// for it (sixteen chunks), on the main thread while a mission plays: 10 ms is 1 % of a core.
#include <benchmark/benchmark.h>

#include "content/sound/sounds.h"
#include "content/sound/streams.h"

using namespace sf;

namespace {

void BM_StreamOneSecond(benchmark::State& state, const char* name) {
  AudioClip clip = sounds::make(name);
  auto stream = clip->openStream();
  std::vector<int16_t> chunk(size_t(sounds::kStreamRate / 16));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) stream->read(chunk.data(), int(chunk.size()));
    benchmark::DoNotOptimize(chunk.data());
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_StreamOneSecond, music_menu, "music_menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamOneSecond, music_combat, "music_combat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamOneSecond, music_night, "music_night")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamOneSecond, music_desert, "music_desert")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamOneSecond, amb_sea, "amb_sea")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamOneSecond, amb_city, "amb_city")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamOneSecond, amb_night, "amb_night")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
