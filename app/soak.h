// The campaign soak's hands: the input module's pointer and keys, memory from /proc, the engine's
// log counts; the report goes to stdout and the end of the soak ends the run with its exit code.
#pragma once

#include "game/bot/CampaignRunner.h"

namespace sf {

class Engine;

SoakHands soakHands(Engine& e);

}  // namespace sf
