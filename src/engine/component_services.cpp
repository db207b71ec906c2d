// Every engine service a component reaches, in one place: a new service adds one line here.
#include "engine/audio/audio.h"
#include "engine/camera/cameras.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/services/analytics_client.h"
#include "engine/services/haptics.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/services/social_client.h"
#include "engine/services/trace.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sky {

Input& Component::Input() const {
  return GetWorld().Input();
}
Random& Component::Random() const {
  return GetWorld().Random();
}
Random& Component::EffectsRandom() const {
  return GetWorld().EffectsRandom();
}
SettingsStore& Component::Settings() const {
  return GetWorld().Settings();
}
Log& Component::Log() const {
  return GetWorld().Log();
}
SceneManager& Component::Scenes() const {
  return GetWorld().Scenes();
}
Physics& Component::Physics() const {
  return GetWorld().Physics();
}
Tweens& Component::Tweens() const {
  return GetWorld().Tweens();
}
Cameras& Component::Cameras() const {
  return GetWorld().Cameras();
}
Graphics& Component::Graphics() const {
  return GetWorld().Graphics();
}
UiSystem& Component::Ui() const {
  return GetWorld().Ui();
}
Haptics& Component::Haptics() const {
  return GetWorld().Haptics();
}
Audio& Component::Audio() const {
  return GetWorld().Audio();
}
SocialClient& Component::Social() const {
  return GetWorld().Social();
}
AnalyticsClient& Component::Reports() const {
  return GetWorld().Reports();
}

namespace {
// A scalar field's JSON value; a record's fields are scalars, so records do not nest.
nlohmann::json TraceJson(const TraceValue& field) {
  switch (field.kind) {
    case TraceValue::Kind::Int:
      return field.integer;
    case TraceValue::Kind::Number:
      return field.number;
    case TraceValue::Kind::Text:
      return field.text;
    case TraceValue::Kind::Flag:
      return field.integer != 0;
    case TraceValue::Kind::Records:
      break;
  }
  return nullptr;
}
}  // namespace

void Component::TraceLine(std::string_view kind, std::initializer_list<TraceValue> fields) const {
  sky::Trace* trace = GetWorld().Trace();
  if (!trace) return;
  nlohmann::json line = nlohmann::json::object();
  for (const TraceValue& field : fields) {
    nlohmann::json& value = line[std::string(field.name)];
    if (field.kind != TraceValue::Kind::Records) {
      value = TraceJson(field);
      continue;
    }
    value = nlohmann::json::array();
    for (size_t r = 0; r < field.recordCount; ++r) {
      nlohmann::json record = nlohmann::json::object();
      for (size_t i = 0; i < field.perRecord; ++i) {
        const TraceValue& item = field.fields[r * field.perRecord + i];
        record[std::string(item.name)] = TraceJson(item);
      }
      value.push_back(std::move(record));
    }
  }
  trace->Record(kind, std::move(line));
}

}  // namespace sky
