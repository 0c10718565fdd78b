// The backend-independent input, GUI, touch-control, device and advert modules: what the app wires.
#pragma once

namespace sf {

class TypeRegistry;

/// TouchController, the widgets (UiText, UiImage, UiButton, UiPanel) and the screen layer
/// (ScreenTexture, ScreenText).
void registerIoTypes(TypeRegistry& r);
/// key, pointer, touch, zone, tilt, axis, focus, reachable.
void registerIoCommands();

}  // namespace sf
