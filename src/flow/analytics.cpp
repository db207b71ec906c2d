#include "flow/analytics.h"

#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(Analytics);

void Analytics::Reflect(Fields& f) {
  Component::Reflect(f);
}
void Analytics::OnCreate() {
  MonoSingleton<Analytics>::OnCreate();
}
void Analytics::OnStart() {}
void Analytics::OnAppPause(bool) {}
void Analytics::LevelStarted(int, sky::Log*) {}
void Analytics::LevelPassed(int, sky::Log*) {}
void Analytics::LevelFailed(int, sky::Log*) {}
void Analytics::LogSession(int, std::string_view, float, sky::Log*) {}
void Analytics::Log(std::string_view, sky::Log*) {}
void Analytics::ReportLevel(int, const char*, const char*, int, int, const char*, sky::Log*) {}
void Analytics::InitFacebookSDK(std::function<void()>) {}
void Analytics::OnInitComplete() {}
void Analytics::StartGame() {}

}  // namespace sky
