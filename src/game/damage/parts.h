// What the destroyers and relays share: switching behaviours off by their type name (those behaviours
// live in other folders, so they are reached by name), freeing rigid bodies, placing effect copies,
// finding the gameplay manager.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace damage {

/// The first component of this type name on the object, or null.
sf::Component* componentNamed(const sf::Object* o, std::string_view type);
/// Disables the component of this type name on the object, if there is one.
void disableNamed(const sf::Object* o, std::string_view type);
/// Disables every component of this type name on the object and all its descendants.
void disableInHierarchy(const sf::Object* root, std::string_view type);
/// The first component of this type name on the object or a descendant (depth first), or null.
sf::Component* findInHierarchy(const sf::Object* root, std::string_view type);
/// Makes every rigid body on the object and its active descendants simulated (not kinematic).
void freeBodies(sf::Object& root);
/// The gameplay manager: the component on the "GameController" object that takes "RegisteredEnemies".
sf::Component* findGameplayManager();
/// Tells the gameplay manager that this enemy has just been destroyed, if it is one the manager
/// counts (its relay has registered). The wreck may stay a while before it unregisters.
void reportKill(sf::Object& enemy);
/// A copy of `templateName` at `position` with no rotation; null when the name is empty or bad.
sf::Object* spawnAt(const std::string& templateName, sf::Vec3 position);

}  // namespace damage
