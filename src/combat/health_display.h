// What the combat units' health bars share: the number format of their labels and the drain of a
// bar's fill toward its health share.
#pragma once

#include <cstdint>
#include <string>

namespace sky {

class Image;
class SceneObject;

// `value` as a plain decimal: general format, up to seven significant digits, no trailing zeros.
std::string FormatHealth(float value);
// `health` / `maxHp` kept to the bar's 0..1; 0 for a bar with no full health, so the fill never
// turns NaN or infinite.
float HealthShare(float health, int32_t maxHp);
// Moves the fill toward `target` by at most `maxStep`; a missing image is left alone.
void DrainBar(Image* bar, float target, float maxStep);
// Turns the bar holder to face the player controller's object; false when there is none.
bool FacePlayer(SceneObject* cradle);

}  // namespace sky
