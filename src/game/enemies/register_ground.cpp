// The ground and sea enemies' components, their routes and the scene props, with their saved fields.
#include "game/enemies/register_ground.h"

#include "game/enemies/FollowTargetPatrol.h"
#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/PatrolRoute.h"
#include "platform/types.h"

using namespace sf;

static void registerRouteTypes(TypeRegistry& r) {
  r.add<PatrolPoint>("PatrolPoint").field("position", &PatrolPoint::position);
  r.add<PatrolRoute>("PatrolRoute")
      .field("pingPong", &PatrolRoute::pingPong)
      .field("patrolPoints", &PatrolRoute::patrolPoints)
      .field("WaypointsColor", &PatrolRoute::WaypointsColor)
      .field("drawGizmos", &PatrolRoute::drawGizmos)
      .method("Register", &PatrolRoute::Register)
      .method("UnRegister", &PatrolRoute::UnRegister);
  r.add<PatrolMoveController>("PatrolMoveController")
      .field("patrolRoute", &PatrolMoveController::patrolRoute)
      .field("patrolPointRadius", &PatrolMoveController::patrolPointRadius)
      .field("moveSpeed", &PatrolMoveController::moveSpeed)
      .field("angularSpeed", &PatrolMoveController::angularSpeed);
  r.add<FollowTargetPatrol>("FollowTargetPatrol")
      .field("player", &FollowTargetPatrol::player)
      .field("rotateSpeed", &FollowTargetPatrol::rotateSpeed);
}

void registerGroundEnemyTypes(TypeRegistry& r) { registerRouteTypes(r); }
