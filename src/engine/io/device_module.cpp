// Device services, web-address checks and the advertising record.
#include "engine/io/device_module.h"

#include <algorithm>
#include <cctype>

#include "engine/engine.h"
#include "engine/io/live.h"
#include "engine/prefs.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/types.h"

namespace sf {

namespace {
// Checks web addresses, records what the game asks of the device, and passes requests on to the
// desktop when one is attached. The free functions in device and ads go to the current
// DeviceModule and fall back to fixed answers when there is none. Each frame beginFrame polls the
// desktop and endFrame watches for the full-screen keys. Focus changes refresh the preferences and
// are then told to components, while window changes leave through callbacks. The records, such as
// opened addresses, shares and banner counts, end up in the dump.
const char* orientationName(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Unknown: return "Unknown";
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
  }
  return "?";
}

// Selects by the presence of the method, so a component receives focus calls without registering
// for them.
bool hasFocusMethod(Component* c) { return c->type().findMethod("onFocusChanged") != nullptr; }
}  // namespace

// Returns an empty string for an accepted address, otherwise the reason for refusal, which openUrl
// logs. Only the form is checked and no host is looked up. A "mailto:" address, for example, gives
// "scheme 'mailto:' refused".
std::string checkWebAddress(std::string_view url) {
  if (url.empty()) return "empty address";
  if (url.size() > 4096) return "address too long";
  for (char ch : url) {
    // Where char is signed, bytes from 0x80 up would be negative and be taken for control
    // characters. As unsigned values they pass.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return "control character in address";
    if (c == ' ') return "blank in address";
  }
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return "no scheme (only http and https addresses are opened)";
  std::string scheme(url.substr(0, colon));
  // Schemes are compared without regard to case, so "HTTP" is accepted.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (scheme != "http" && scheme != "https") return "scheme '" + scheme + ":' refused (only http and https)";
  std::string_view rest = url.substr(colon + 1);
  // Three characters are the least that can hold the two slashes and one character of a host.
  if (rest.size() < 3 || rest.substr(0, 2) != "//") return "no host";
  std::string_view host = rest.substr(2);
  host = host.substr(0, host.find_first_of("/?#"));
  // A leading '@' or ':' means a user or port separator with no host name before it.
  if (host.empty() || host[0] == '@' || host[0] == ':') return "no host";
  return {};
}

// Registers the instance so that current() and the free functions below can reach it. The
// destructor takes it out again, which keeps them from reaching a dead module.
DeviceModule::DeviceModule(bool headless) : headless_(headless) { LiveInstances<DeviceModule>::add(this); }

DeviceModule::~DeviceModule() { LiveInstances<DeviceModule>::remove(this); }

DeviceModule* DeviceModule::current() { return LiveInstances<DeviceModule>::current(); }

void DeviceModule::beginFrame(Engine&) {
  if (desktop_) desktop_->poll();
}

bool DeviceModule::openUrl(std::string_view url) {
  std::string why = checkWebAddress(url);
  if (!why.empty()) {
    refused_.emplace_back(url);
    log::warning("openUrl: refused '" + std::string(url) + "': " + why);
    return false;
  }
  // Recorded before the desktop is asked, so the list also holds accepted addresses that the
  // desktop then fails to open.
  opened_.emplace_back(url);
  log::info("openUrl: " + std::string(url));
  if (!desktop_) return true;  // recorded only
  return desktop_->openUrl(std::string(url));
}

// A set override wins over everything. Headless runs and runs with no desktop count as connected,
// and only then is the cached route check used.
bool DeviceModule::internetReachable() {
  if (reachableOverride_) return *reachableOverride_;
  if (headless_ || !desktop_) return true;
  // The route table changes rarely; looking every few seconds is plenty.
  double now = time::realNow();
  // Measured in real time, so it also expires while the game is paused. A check made at 10 s is
  // reused up to and including 15 s.
  if (now - reachableCheckedAt_ > 5.0) {
    reachableCache_ = desktop_->hasRouteOut();
    reachableCheckedAt_ = now;
  }
  return reachableCache_;
}

// Sharing here means copying: only the text reaches the clipboard, and the subject is just kept in
// the record.
void DeviceModule::shareText(std::string_view subject, std::string_view text) {
  clipboard_ = std::string(text);
  shares_.emplace_back(std::string(subject), std::string(text));
  if (desktop_) desktop_->setClipboard(clipboard_);
  showNotice("Copied to clipboard", 2.0);
  log::info("share: copied to clipboard (" + std::to_string(text.size()) + " characters)");
}

// A new notice replaces the one showing. The end is set in real time, so it also disappears while
// the game clock stands.
void DeviceModule::showNotice(std::string_view text, double seconds) {
  noticeText_ = std::string(text);
  noticeUntil_ = time::realNow() + seconds;
}

std::string DeviceModule::notice() const { return time::realNow() < noticeUntil_ ? noticeText_ : std::string(); }

// Repeated reports of the same state are dropped, so the counter and the components see only real
// changes.
void DeviceModule::setFocus(bool focused) {
  if (focused == focus_) return;
  focus_ = focused;
  ++focusChanges_;
  log::debug(focused ? "focus gained" : "focus lost");
  Engine* e = Engine::current();
  if (!e) return;
  if (focused) {
    // Done before the callback and the components are told, so that they read refreshed
    // preferences.
    e->prefs().refresh();
    if (focusGained_) focusGained_();
  }
  // Ids are collected first because a handler may destroy other components. Each is looked up
  // again just before its call and skipped if gone.
  std::vector<ComponentId> ids;
  for (Component* c : detail::allComponentsOfType(&hasFocusMethod)) ids.push_back(c->id());
  for (ComponentId id : ids) {
    Component* c = Ref<Component>::fromId(id).get();
    if (!c) continue;
    const MethodInfo* m = c->type().findMethod("onFocusChanged");
    // Guarded, so a handler that throws is logged and the remaining components are still told.
    e->guarded(*c, "onFocusChanged", [&] { m->call(*c, Value(focused), nullptr); });
  }
}

// Only keeps state and counts. The text is compared, so it must match the strings in ads below
// exactly; anything else counts as a full-screen request.
void DeviceModule::adCall(const char* what) {
  if (std::string_view(what) == "show banner") {
    banner_ = true;
    ++bannerShows_;
  } else if (std::string_view(what) == "hide banner") {
    banner_ = false;
    ++bannerHides_;
  } else {
    ++fullScreen_;
  }
  log::debug(std::string("ads: ") + what + " (this game shows no adverts)");
}

void DeviceModule::endFrame(Engine&) {
  using input::keyDown;
  const bool alt = input::key(Key::LeftAlt) || input::key(Key::RightAlt);
  if (keyDown(Key::F11) || (alt && keyDown(Key::Return))) toggleFullscreen();
}

// The toggled_ callback runs after the change and gets the new state. A direct call to
// setWindowMode does not trigger it.
void DeviceModule::toggleFullscreen() {
  setWindowMode(!fullscreen_, vsync_);
  if (toggled_) toggled_(fullscreen_);
}

// With no callback installed the mode is only remembered. askedWindowMode_ stays empty until the
// first call, which keeps windowMode out of the dump.
void DeviceModule::setWindowMode(bool fullscreen, bool vsync) {
  askedWindowMode_ = {fullscreen, vsync};
  fullscreen_ = fullscreen;
  vsync_ = vsync;
  if (windowMode_) windowMode_(fullscreen, vsync);
}

void DeviceModule::dump(nlohmann::json& out) const {
  out["busy"] = busy_;
  if (askedWindowMode_) out["windowMode"] = {{"fullscreen", askedWindowMode_->first}, {"vsync", askedWindowMode_->second}};
  out["focus"] = focus_;
  out["focusChanges"] = focusChanges_;
  out["orientation"] = orientationName(orientation_);
  if (reachableOverride_) out["reachable"] = *reachableOverride_;
  out["openedUrls"] = opened_;
  out["refusedUrls"] = refused_;
  out["clipboard"] = clipboard_;
  // Set to an array at once, so that no shares print as [] and not as null.
  auto& sh = out["shares"] = nlohmann::json::array();
  for (const auto& [subject, text] : shares_) sh.push_back({{"subject", subject}, {"text", text}});
  out["ads"] = {{"bannerVisible", banner_}, {"bannerShows", bannerShows_}, {"bannerHides", bannerHides_},
                {"fullScreenRequests", fullScreen_}};
}

//------------------------------------------------------------------------------------------------
// platform/device.h and platform/ads.h
//------------------------------------------------------------------------------------------------
namespace device {
namespace {
// May be null, so the wrappers below test it before use.
DeviceModule* D() { return DeviceModule::current(); }
}  // namespace

void setBusy(bool on) { if (auto* d = D()) d->setBusy(on); }
void showNotice(std::string_view text, double seconds) { if (auto* d = D()) d->showNotice(text, seconds); }
bool busy() { auto* d = D(); return d && d->busy(); }
bool openUrl(std::string_view url) {
  if (auto* d = D()) return d->openUrl(url);
  // With no module nothing is opened or recorded; the answer only tells whether the address would
  // be accepted.
  return checkWebAddress(url).empty();
}
bool internetReachable() { auto* d = D(); return !d || d->internetReachable(); }
void shareText(std::string_view subject, std::string_view text) { if (auto* d = D()) d->shareText(subject, text); }
void quit() { if (Engine* e = Engine::current()) e->requestQuit(0); }
// Assumes yes unless an attached desktop says otherwise.
bool canQuit() {
  auto* d = D();
  return !d || !d->desktop() || d->desktop()->canQuit();
}
bool hasFocus() { auto* d = D(); return !d || d->hasFocus(); }
void setOrientation(ScreenOrientation o) { if (auto* d = D()) d->setOrientation(o); }
void setWindowMode(bool fullscreen, bool vsync) { if (auto* d = D()) d->setWindowMode(fullscreen, vsync); }
ScreenOrientation orientation() { auto* d = D(); return d ? d->orientation() : ScreenOrientation::LandscapeLeft; }
}  // namespace device

namespace ads {
void showBanner() {
  if (auto* d = DeviceModule::current()) d->adCall("show banner");
}
void hideBanner() {
  if (auto* d = DeviceModule::current()) d->adCall("hide banner");
}
bool bannerVisible() {
  auto* d = DeviceModule::current();
  return d && d->bannerVisible();
}
void requestFullScreen() {
  if (auto* d = DeviceModule::current()) d->adCall("full-screen request");
}
}  // namespace ads

}  // namespace sf
