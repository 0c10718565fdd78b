// Device services and adverts: web addresses and the safe opener, reachability, sharing, the
// overlays, adverts recorded.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/sdl_input/desktop.h"
#include "input/io_fixture.h"
#include "platform/ads.h"
#include "platform/device.h"

using namespace sf;

namespace {

// Follows a web address from the text check through the device module to the spawned opener
// process, then covers route tables, overlays and adverts. checkWebAddress decides first, and only
// what it accepts reaches DesktopServices::openUrl. FakeOpener puts a shell script in the opener's
// place and reads back the arguments it received, and CountingDesktop records what the module
// hands over. The DeviceServices tests run a whole engine and judge the result by module state,
// the dump and the GUI's draw commands.
TEST(WebAddresses, OnlyHttpAndHttpsWithAHostAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.org/app?id=1&x=$(reboot)", true},
      {"HTTP://example.org", true},
      {"http://example.org/a;b`c`", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"https:example.org", false},
      {"https://", false},
      {"example.org", false},
      {"https://exa mple.org", false},
      {"https://example.org/\n--help", false},
      {"", false},
  };
  // An empty result means accepted; otherwise the string is the reason for refusal. The scheme
  // matches in either case, a host must follow the two slashes, and blanks or line breaks are
  // refused, while shell characters pass because the opener gets the address as a plain argument.
  for (const Case& c : cases) EXPECT_EQ(checkWebAddress(c.url).empty(), c.ok) << c.url << ": " << checkWebAddress(c.url);
}

// A stand-in opener that writes how many arguments it got, then each on its own line.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = (dir_.path() / "opener").string();
    out_ = (dir_.path() / "args.txt").string();
    // "$#" prints the argument count and the quoted "$@" keeps each argument whole, so one address
    // gives "1", a line break, the address and a final line break. An address split into words
    // would raise the count.
    std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out_ << "'\n";
    chmod(script_.c_str(), 0755);
  }
  // The opener is a separate process that may still be running when openUrl returns, so the file
  // is polled for up to two seconds (200 tries of 10 ms). An empty string means nothing arrived in
  // time.
  std::string waitForArgs() {
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(out_);
      std::stringstream ss;
      ss << in.rdbuf();
      // The count line "1" with its line break is two characters, so a longer text is needed
      // before the arguments can be there.
      if (ss.str().find('\n') != std::string::npos && ss.str().size() > 2) return ss.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  test::TempDir dir_;
  std::string script_, out_;
};

TEST_F(FakeOpener, ShellCharactersReachTheOpenerAsOneArgumentAndRunNothing) {
  // This file appears only if one of the touch commands or the redirection inside the address is
  // carried out.
  const std::string marker = (dir_.path() / "pwned").string();
  const std::string url = "https://example.org/?q=a;touch " + marker + "&r=$(touch " + marker + ")`touch " + marker + "`";
  ASSERT_NE(checkWebAddress(url), "");  // blanks are refused before anything runs...
  // A shell would expand ${IFS} to blanks, so this carries commands of the same kind without a
  // literal blank and gets past the address check.
  const std::string spaceless = "https://example.org/?q=a;touch${IFS}" + marker + "&r=$(touch${IFS}" + marker + ")|id>" + marker;
  ASSERT_EQ(checkWebAddress(spaceless), "");
  SdlDesktop desk(script_);  // ...and what passes goes to the opener as one word
  ASSERT_TRUE(desk.openUrl(spaceless));
  // Waiting comes before the marker check: until the opener has run, a missing marker proves
  // nothing.
  EXPECT_EQ(waitForArgs(), "1\n" + spaceless + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The real opener behind a counter: every address that reaches it is a spawn.
class CountingDesktop : public DesktopServices {
 public:
  // Holds a reference to the caller's list, so the test can still read it after the module has
  // taken ownership of this object.
  CountingDesktop(std::string opener, std::vector<std::string>& handed) : real_(std::move(opener)), handed_(handed) {}
  bool openUrl(const std::string& url) override {
    // Recorded before the real call, so an address counts as handed over even if the spawn fails.
    handed_.push_back(url);
    return real_.openUrl(url);
  }
  void setClipboard(const std::string& text) override { real_.setClipboard(text); }
  bool hasRouteOut() override { return real_.hasRouteOut(); }
  void poll() override { real_.poll(); }

 private:
  SdlDesktop real_;
  std::vector<std::string>& handed_;
};

TEST_F(FakeOpener, TheDeviceModuleRefusesOtherSchemesBeforeSpawning) {
  EngineConfig cfg;
  cfg.logToStderr = false;
  Engine e(cfg);
  auto* d = e.addModule(std::make_unique<DeviceModule>(false));
  std::vector<std::string> handed;  // what reached the opener, in order
  d->setDesktop(std::make_unique<CountingDesktop>(script_, handed));
  EXPECT_FALSE(device::openUrl("file:///etc/passwd"));
  EXPECT_FALSE(device::openUrl("javascript:alert(1)"));
  // The message is evaluated only when the check fails, which means the list has an entry, so
  // front() is never called on an empty list.
  EXPECT_TRUE(handed.empty()) << "a refused address reached the opener: " << handed.front();
  EXPECT_TRUE(device::openUrl("https://example.org/privacy"));
  EXPECT_EQ(handed, std::vector<std::string>{"https://example.org/privacy"});
  EXPECT_EQ(waitForArgs(), "1\nhttps://example.org/privacy\n");
  nlohmann::json j;
  d->dump(j);
  // Refused addresses are kept in the dump too, apart from the opened ones.
  EXPECT_EQ(j["refusedUrls"].size(), 2u);
  EXPECT_EQ(j["openedUrls"], nlohmann::json::array({"https://example.org/privacy"}));
}

TEST(Spawn, AMissingProgramIsAnErrorNotACrash) {
  std::string why;
  // The failure is known to the caller at once, as -1 with the program's path in the reason, not
  // left to a child process that ends unnoticed.
  EXPECT_EQ(spawnProcess({"/nonexistent/opener", "https://x.org"}, &why), -1);
  EXPECT_NE(why.find("/nonexistent/opener"), std::string::npos);
}

TEST(Routes, ADefaultRouteThatIsUpMeansReachable) {
  // The texts have the layout of Linux's route tables; the IPv4 one has a heading line and the
  // IPv6 one has none. A route counts when its destination is all zeros and the lowest flag bit,
  // meaning up, is set. v4lan is up (0001) but leads to one network, and v6reject has a default
  // destination but flags 00200200, with that bit clear.
  const std::string head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  const std::string v4up = head + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  const std::string v4lan = head + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
  const std::string v6default = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00450003 wlan0\n";
  const std::string v6reject = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
  EXPECT_TRUE(hasDefaultRoute(v4up, ""));
  EXPECT_FALSE(hasDefaultRoute(v4lan, ""));
  EXPECT_TRUE(hasDefaultRoute(head, v6default));
  EXPECT_FALSE(hasDefaultRoute(head, v6reject));
  EXPECT_FALSE(hasDefaultRoute("", ""));
}

class DeviceServices : public test::IoFixture {};

TEST_F(DeviceServices, ShareCopiesTheTextAndShowsANoticeForAWhile) {
  startIo();
  loadScene("");
  device::shareText("Skyfang", "https://example.org/skyfang");
  frames(1);
  // Only the second argument, the text, goes to the clipboard; the title is left out.
  EXPECT_EQ(device_->clipboard(), "https://example.org/skyfang");
  EXPECT_EQ(device_->notice(), "Copied to clipboard");
  EXPECT_FALSE(gui_->lastFrame().cmds.empty());  // the notice is drawn
  frames(130);  // a little over two seconds
  EXPECT_EQ(device_->notice(), "");
  EXPECT_TRUE(gui_->lastFrame().cmds.empty());
}

TEST_F(DeviceServices, BusySpinnerOrientationScreenSizeAndQuit) {
  // The size is set before startIo so that the engine starts with it.
  screenW_ = 1024;
  screenH_ = 600;
  Engine& e = startIo();
  loadScene("");
  EXPECT_EQ(device::screenWidth(), 1024);
  EXPECT_EQ(device::screenHeight(), 600);
  device::setBusy(true);
  // lastFrame holds what was last drawn, so a change of the busy state shows only after another
  // frame.
  frames(1);
  EXPECT_FALSE(gui_->lastFrame().cmds.empty());
  device::setBusy(false);
  frames(1);
  EXPECT_TRUE(gui_->lastFrame().cmds.empty());
  device::setOrientation(ScreenOrientation::Portrait);
  EXPECT_EQ(e.dump()["modules"]["device"]["orientation"], "Portrait");
  EXPECT_TRUE(device::internetReachable());  // headless default
  device::quit();
  // quit only raises a request, so the engine is still there to be asked.
  EXPECT_TRUE(e.quitRequested());
}

TEST_F(DeviceServices, AdvertsAreRecordedAndShowNothing) {
  Engine& e = startIo();
  loadScene("");
  ads::showBanner();
  ads::requestFullScreen();
  // A second request shows that each one is counted and logged, not merged with the one before.
  ads::requestFullScreen();
  EXPECT_TRUE(ads::bannerVisible());
  ads::hideBanner();
  frames(1);
  EXPECT_FALSE(ads::bannerVisible());
  EXPECT_TRUE(gui_->lastFrame().cmds.empty());
  auto a = e.dump()["modules"]["device"]["ads"];
  EXPECT_EQ(a["bannerShows"], 1);
  EXPECT_EQ(a["bannerHides"], 1);
  EXPECT_EQ(a["fullScreenRequests"], 2);
  EXPECT_EQ(logCount("ads: full-screen request (this game shows no adverts)"), 2);
}

}  // namespace
