#include "app/gateway/gateway_args.h"

#include <gtest/gtest.h>

namespace tvx::app {
namespace {

std::vector<std::string> Base(std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--bus",         "line3",    "--tcp",
                                "10.0.0.5:4001", "--broker", "mqtt://broker"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(GatewayArgs, BrokerAddressesBecomePahosWithTheirDefaultPorts) {
  struct Case {
    std::string given;
    std::string paho;  // empty: refused
    std::string complaint = {};
  };
  const Case cases[] = {
      {"mqtt://broker", "tcp://broker:1883"},
      {"mqtt://broker:1884", "tcp://broker:1884"},
      {"mqtt://broker/", "tcp://broker:1883"},
      {"mqtts://broker", "ssl://broker:8883"},
      {"mqtt://[::1]:1883", "tcp://[::1]:1883"},
      {"mqtt://[::1]", "tcp://[::1]:1883"},
      {"tcp://broker:1883", "", "give mqtt://HOST[:PORT]"},
      {"broker:1883", "", "give mqtt://HOST[:PORT]"},
      {"mqtt://user:secret@broker", "", "--credentials FILE"},
      {"mqtt://broker:0", "", "not a port"},
      {"mqtt://broker:65536", "", "not a port"},
      {"mqtt://broker:", "", "not a port"},
      {"mqtt://", "", "no host"},
      {"mqtt://:1883", "", "no host"},
      {"mqtt://broker/topic", "", "no path"},
      {"mqtt://[::1", "", "closing ']'"},
      {"mqtt://bro ker", "", "blanks"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseBrokerUri(c.given);
    if (c.paho.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.given;
      EXPECT_NE(std::get<std::string>(parsed).find(c.complaint), std::string::npos)
          << c.given << ": " << std::get<std::string>(parsed);
    } else {
      ASSERT_TRUE(std::holds_alternative<BrokerUri>(parsed)) << c.given;
      EXPECT_EQ(std::get<BrokerUri>(parsed).paho, c.paho);
    }
  }
}

TEST(GatewayArgs, BadCommandLinesAreRefusedWithWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string complaint;
  };
  const Case cases[] = {
      {{"--tcp", "h:1", "--broker", "mqtt://b"}, "give --bus NAME"},
      {{"--bus", "x", "--broker", "mqtt://b"}, "--serial DEVICE or --tcp HOST:PORT"},
      {{"--bus", "x", "--tcp", "h:1"}, "give --broker URI"},
      {Base({"--serial", "/dev/ttyUSB0"}), "give one bus link"},
      {Base({"--bus", "again"}), "give --bus once"},
      {{"--bus", "line 3", "--tcp", "h:1", "--broker", "mqtt://b"}, "only A-Z"},
      {{"--bus", "a/b", "--tcp", "h:1", "--broker", "mqtt://b"}, "only A-Z"},
      {{"--bus", std::string(65, 'a'), "--tcp", "h:1", "--broker", "mqtt://b"}, "1 to 64"},
      {{"--bus", "", "--tcp", "h:1", "--broker", "mqtt://b"}, "1 to 64"},
      {{"--bus", "x", "--tcp", "h", "--broker", "mqtt://b"}, "--tcp takes HOST:PORT"},
      {{"--bus", "x", "--tcp", "h:99999", "--broker", "mqtt://b"}, "not a port"},
      {Base({"--prefix", "plant/+/x"}), "wildcards"},
      {Base({"--prefix", "plant/#"}), "wildcards"},
      {Base({"--prefix", "/plant"}), "may not be empty"},
      {Base({"--prefix", "plant//x"}), "may not be empty"},
      {Base({"--prefix", "plant/"}), "may not be empty"},
      {Base({"--prefix", "$SYS"}), "belong to the broker"},
      {Base({"--prefix", ""}), "at least one topic level"},
      {Base({"--pace", "0"}), "--pace takes a whole number from 1 to 60000"},
      {Base({"--pace", "1.5"}), "--pace takes"},
      {Base({"--pace", "-5"}), "--pace takes"},
      {Base({"--queue", "0"}), "--queue takes"},
      {Base({"--queue", "99999999999999999999"}), "--queue takes"},
      {Base({"--max-age", "x"}), "--max-age takes"},
      {Base({"--pace"}), "--pace needs MS"},
      {Base({"--client-id", ""}), "--client-id takes 1 to 256"},
      {Base({"--client-id", "a\tb"}), "control characters"},
      {Base({"--listen", "nowhere:1"}), "--listen:"},
      {Base({"--cert", "c.pem"}), "--cert and --key go together"},
      {Base({"--journal"}), "--journal"},
      {Base({"--verbose"}), "unknown option '--verbose'"},
      {Base({"stray"}), "unexpected argument 'stray'"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseGatewayArgs(c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.complaint;
    EXPECT_NE(std::get<std::string>(parsed).find(c.complaint), std::string::npos)
        << "expected '" << c.complaint << "' in: " << std::get<std::string>(parsed);
  }
}

TEST(GatewayArgs, DefaultsAndWhatTheOptionsSet) {
  const auto plain = ParseGatewayArgs(Base());
  ASSERT_TRUE(std::holds_alternative<GatewayArgs>(plain));
  const GatewayArgs& a = std::get<GatewayArgs>(plain);
  EXPECT_EQ(a.prefix, "tvxorm");
  EXPECT_EQ(a.pace_ms, 100);
  EXPECT_EQ(a.queue, 1000u);
  EXPECT_EQ(a.max_age_s, 60);
  EXPECT_EQ(a.ClientId(), "tvxorm-gateway-line3");
  EXPECT_EQ(a.BusDescription(), "tcp:10.0.0.5:4001");
  EXPECT_EQ(a.StateDir(), DefaultGatewayStateDir("line3"));
  EXPECT_NE(a.StateDir().find("/tvxorm/gateway/line3"), std::string::npos);
  EXPECT_EQ(a.JournalPath(), a.StateDir() + "/journal.jsonl");

  const auto set = ParseGatewayArgs(
      {"--bus=b-1", "--serial", "/dev/ttyUSB0", "--broker", "mqtt://a", "--broker=mqtt://b:1",
       "--prefix", "plant1/area2", "--pace", "10", "--queue", "5", "--max-age", "3", "--client-id",
       "gw", "--state-dir", "/var/lib/x", "--no-journal"});
  ASSERT_TRUE(std::holds_alternative<GatewayArgs>(set)) << std::get<std::string>(set);
  const GatewayArgs& s = std::get<GatewayArgs>(set);
  EXPECT_EQ(s.BusDescription(), "serial:/dev/ttyUSB0");
  EXPECT_EQ(s.brokers, (std::vector<std::string>{"mqtt://a", "mqtt://b:1"}));
  EXPECT_EQ(s.prefix, "plant1/area2");
  EXPECT_EQ(s.pace_ms, 10);
  EXPECT_EQ(s.queue, 5u);
  EXPECT_EQ(s.max_age_s, 3);
  EXPECT_EQ(s.ClientId(), "gw");
  EXPECT_EQ(s.StateDir(), "/var/lib/x");
  EXPECT_TRUE(s.journal.off);
  const auto v6 = ParseGatewayArgs({"--bus", "x", "--tcp", "[::1]:4001", "--broker", "mqtt://b"});
  EXPECT_EQ(std::get<GatewayArgs>(v6).BusDescription(), "tcp:[::1]:4001");
}

}  // namespace
}  // namespace tvx::app
