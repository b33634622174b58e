#include <gtest/gtest.h>

#include "scripting_fixture.h"

namespace zorv::e2e::scripting {
namespace {

constexpr char kDemoGUID[] = "89d5e7d1-dfa7-443d-b054-75467452d987";
constexpr char kEngineering[] = "ccba25f3-025f-4c69-a06b-78adad0a57c4";
constexpr char kTrialSubaccount[] = "545097af-f930-4e0c-88b8-e3c87cc8307a";

class ClientStateE2E : public ScriptingE2E {
 protected:
  // Runs zorv with --format json and then `jq -r EXPR` over its output.
  std::string jq(const std::vector<std::string>& args, const std::string& expression) {
    std::vector<std::string> all = {"--format", "json"};
    all.insert(all.end(), args.begin(), args.end());
    const RunOutput r = Zorv(all);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const RunOutput filtered = Run("/usr/bin/jq", {"-r", expression}, r.out);
    EXPECT_EQ(filtered.exitCode, 0) << filtered.err << "\n" << r.out;
    return filtered.out;
  }
};

TEST_F(ClientStateE2E, InfoTellsClientServerUserConfigurationAndTarget) {
  struct Case {
    std::string expression;
    std::string want;
  } cases[] = {
      {".client.name", "Ostrel ZORV command line interface\n"},
      {".client.version | type", "string\n"},
      {".server.url == \"" + URL() + "\"", "true\n"},
      {".server.version | type", "string\n"},
      {".user.mail", "alice@example.com\n"},
      {".configurationFile == \"" + home_.ConfigFile() + "\"", "true\n"},
      {".autocomplete", "[]\n"},
      {".loggedIn", "true\n"},
      {".target.globalAccount.id", std::string(kDemoGUID) + "\n"},
      {".target.subaccount", "null\n"},
      {"keys_unsorted | join(\",\")",
       "client,server,user,configurationFile,autocomplete,loggedIn,target\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jq({"--info"}, c.expression), c.want) << c.expression;
  }
  // Nothing but options shows the same page.
  EXPECT_EQ(jq({}, ".loggedIn"), "true\n");
  // The README's form, through a shell pipe.
  const RunOutput piped = RunProgram("/bin/sh", {"-c", "\"$ZORV\" --format json --info | jq ."},
                                     home_.Env({{"ZORV", ZorvBinary()}}));
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_NE(piped.out.find("\"loggedIn\": true"), std::string::npos) << piped.out;

  // Logged out: no user target, and the page says so.
  ASSERT_EQ(Zorv({"logout"}).exitCode, 0);
  EXPECT_EQ(jq({"--info"}, "[.loggedIn, .target] | tostring"), "[false,null]\n");
}

TEST_F(ClientStateE2E, TargetAnswersWithTheResultingTarget) {
  EXPECT_EQ(jq({"target", "--subaccount", kTrialSubaccount},
               "[.globalAccount.subdomain, (.directories | length), .subaccount.id, "
               ".subaccount.name, .subaccount.subdomain] | join(\" \")"),
            std::string("ostrel-demo 0 ") + kTrialSubaccount +
                " Trial Playground trial-playground-7f3a\n");
  EXPECT_EQ(jq({"target", "--directory", kEngineering},
               "[.directories[0].id, .directories[0].name, (.subaccount == null)] | join(\" \")"),
            std::string(kEngineering) + " Engineering true\n");
  // The info page shows the same target.
  EXPECT_EQ(jq({"--info"}, ".target.directories[0].name"), "Engineering\n");
  // The text form is what it was.
  const RunOutput text = Zorv({"target", "--subaccount", kTrialSubaccount});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out.find("Targeting subaccount '" + std::string(kTrialSubaccount) + "'."), 0u)
      << text.out;
}

TEST_F(ClientStateE2E, ListConfigGivesEverySettingWithItsValueAndDefault) {
  ASSERT_EQ(Zorv({"set", "config", "--target.hierarchy", "true"}).exitCode, 0);
  EXPECT_EQ(jq({"list", "config"},
               ".[] | select(.key == \"--target.hierarchy\") | [.value, .default, .defaultValue, "
               "(.validValues | join(\"/\"))] | join(\" \")"),
            "true false false false/true\n");
  EXPECT_EQ(jq({"list", "config"},
               ".[] | select(.key == \"--format\") | [.value, .default] | join(\" \")"),
            "text true\n");
  EXPECT_EQ(jq({"list", "config"}, "map(.key) | join(\" \")"),
            "--format --verbose --login.sso --login.securestore --login.showglobalaccounts "
            "--target.hierarchy --theme --commands.experimental\n");
  EXPECT_EQ(jq({"list", "config"}, "map(.description | length > 0) | all"), "true\n");
  // The text table stays.
  const RunOutput text = Zorv({"list", "config"});
  EXPECT_NE(text.out.find("CONFIG PARAMETER"), std::string::npos);
}

TEST_F(ClientStateE2E, VersionGivesNameAndVersion) {
  EXPECT_EQ(jq({"version"}, "keys_unsorted | join(\",\")"), "name,version\n");
  const RunOutput text = Zorv({"version"});
  EXPECT_EQ(text.out.find("Ostrel ZORV command line interface (client v"), 0u) << text.out;
  // The filter works on these documents as on a server's answer.
  const RunOutput filtered = Zorv({"--jq", ".name", "version"});
  EXPECT_EQ(filtered.out, "Ostrel ZORV command line interface\n");
}

}  // namespace
}  // namespace zorv::e2e::scripting
