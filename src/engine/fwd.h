// Names of the engine's main types, for headers that only pass them around. Declaring a name
// here costs nothing and includes nothing, so scene/ and services/ may use it too.
#pragma once

namespace sky {

// The engine root and the scene it runs.
class World;
class Scene;
class SceneManager;
class SceneObject;
class Component;
class Fields;
class PartBuilder;

// Services and layers a component reaches through its scene.
class Clock;
class Input;
class Random;
class SettingsStore;
class Log;
class Trace;
class Haptics;
class Audio;
class SocialClient;
class AnalyticsClient;
class Physics;
class Collider;
class Rigidbody;
class Tweens;
class Cameras;
class Graphics;
class UiSystem;

}  // namespace sky
