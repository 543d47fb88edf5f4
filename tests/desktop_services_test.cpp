// The desktop's stand-ins for the phone services: the share page's address, the shell-free
// browser opener and the house adverts' states and presses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/house_ads.h"
#include "platform/common/web_share.h"
#include "platform/desktop/system_browser.h"
#include "test_support.h"

namespace corelyn {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// --- the share page ---

struct encoding_case {
    // A std::string because one case has a nul byte in the middle; a plain char pointer would end
    // that text after "nul".
    std::string text;
    char const* encoded;
};

TEST(percent_encode, leaves_only_unreserved_characters_and_escapes_every_other_byte)
{
    // Escaping goes by byte, not by character: "Ü" is two bytes in UTF-8 and becomes %C3%9C, "✓"
    // is three and becomes %E2%9C%93. A space becomes %20 and a plus %2B, so the two stay apart.
    encoding_case const cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b=c", "a%26b%3Dc"},
        {"#top?x", "%23top%3Fx"},
        {"two words+more", "two%20words%2Bmore"},
        {"\"quoted\" 'too'", "%22quoted%22%20%27too%27"},
        {"line\r\nbreak\n", "line%0D%0Abreak%0A"},
        {"100% / 5", "100%25%20%2F%205"},
        {"Übung ✓", "%C3%9Cbung%20%E2%9C%93"},
        {"nul\0byte"s, "nul%00byte"},
        {"", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percent_encode(c.text), c.encoded);
    }
}

// Splits a query into its name=value pairs and decodes each value, independently of the encoder.
std::vector<std::pair<std::string, std::string>> decoded_query(std::string const& query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t const end = std::min(query.find('&', start), query.size());
        std::string const pair = query.substr(start, end - start);
        std::size_t const equals = pair.find('=');
        std::string value;
        for (std::size_t i = equals + 1; i < pair.size(); ++i) {
            // An escape needs two characters after the percent sign; one cut short at the end is
            // copied as it stands. "a%26b" gives a, then hex 26 = 38, which is &, then b, with i
            // skipping the two digits.
            if (pair[i] == '%' && i + 2 < pair.size()) {
                value += static_cast<char>(std::stoi(pair.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += pair[i];
            }
        }
        pairs.emplace_back(pair.substr(0, equals), value);
        start = end + 1;
    }
    return pairs;
}

constexpr char const* page = "https://social.example/sharer/sharer.php";

TEST(feed_share_address, no_value_of_the_post_can_change_the_address)
{
    std::string const hostile[] = {
        "https://store.example/app?id=a&u=https://evil.example#frag",
        "I have done a total of 10 sit ups\r\nin 2 training days. ?&#=+%",
        "\" onmouseover='x' <script>",
        "--help",
        "Übung ✓ 💪",
    };
    for (std::string const& link : hostile) {
        for (std::string const& message : hostile) {
            SCOPED_TRACE(link + " / " + message);
            // The post also carries a picture, name, caption and description. The decoded query
            // below must hold just the link and the message, so these four have to be left out.
            post_map const post{{"message", message}, {"picture", "https://p.example/i.png?x=1&y=2"},
                                {"link", link},       {"name", "Corelyn & Co #1"},
                                {"caption", "?"},     {"description", "a=b"}};
            std::optional<std::string> const address = feed_share_address(page, post);
            ASSERT_TRUE(address);
            std::string const prefix = std::string(page) + "?";
            ASSERT_EQ(address->substr(0, prefix.size()), prefix);
            std::string const query = address->substr(prefix.size());
            // A reserved character from a value must arrive as a percent escape. = and & pass this
            // check, since the query needs them between its parts; a raw one from a value would
            // upset the pairs compared after it.
            EXPECT_EQ(query.find_first_not_of(
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%=&"),
                      std::string::npos);
            EXPECT_EQ(decoded_query(query),
                      (std::vector<std::pair<std::string, std::string>>{{"u", link}, {"quote", message}}));
        }
    }
}

TEST(feed_share_address, a_post_without_a_link_has_no_page)
{
    // The link is what makes a page: a message alone gives no address, while a link alone gives
    // one with no quote parameter at all, not an empty one.
    EXPECT_EQ(feed_share_address(page, {{"message", "hi"}}), std::nullopt);
    EXPECT_EQ(feed_share_address(page, {{"link", "https://a.example/"}}),
              std::string(page) + "?u=https%3A%2F%2Fa.example%2F");
}

TEST(web_share, only_the_feed_dialog_opens_the_page)
{
    std::vector<std::string> opened;
    web_share social(page, [&opened](std::string_view address) { opened.emplace_back(address); });
    post_map const post{{"message", "m"}, {"link", "https://a.example/x"}};
    social.init();
    social.dialog("apprequests", post);
    EXPECT_TRUE(opened.empty());
    // The same post twice must open the page twice: a repeat is not suppressed.
    social.dialog("feed", post);
    social.dialog("feed", post);
    EXPECT_EQ(opened,
              (std::vector<std::string>(2, std::string(page) + "?u=https%3A%2F%2Fa.example%2Fx&quote=m")));
}

// --- the browser opener ---

// A stand-in opener program that writes the arguments it got, one per line with their count
// first, and then marks that it has finished.
struct opener_fixture : ::testing::Test {
    // Declared before the two paths because their initialisers call dir.path(), and members are
    // built in order of declaration.
    testing::scratch_dir dir;
    fs::path program = dir.path() / "opener";
    fs::path got = dir.path() / "got";

    void SetUp() override
    {
        std::ofstream script(program);
        // The script first changes to the scratch directory, so its relative names land there
        // whatever directory the test runs in. It writes to got.part and renames that at the end,
        // so arguments() never sees got half written.
        script << "#!/bin/sh\n"
               << "cd '" << dir.path().string() << "'\n"
               << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > got.part\n"
               << "mv got.part got\n";
        // Closed before it is run: the text must have left the stream's buffer, and Linux refuses
        // to execute a file that is still open for writing.
        script.close();
        fs::permissions(program, fs::perms::owner_all);
    }

    // The arguments the program was started with, once it has finished; nothing if it never ran.
    std::optional<std::vector<std::string>> arguments(std::chrono::milliseconds patience)
    {
        auto const until = std::chrono::steady_clock::now() + patience;
        while (!fs::exists(got) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!fs::exists(got)) {
            return std::nullopt;
        }
        std::ifstream in(got);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        // Removed after reading, so that the next call waits for a new run of the program and does
        // not return the arguments of the last one.
        fs::remove(got);
        return lines;
    }

    // Everything in the directory beside the program and its output, i.e. what an address made.
    std::vector<std::string> strays() const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(dir.path())) {
            if (entry.path() != program && entry.path() != got) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
};

TEST_F(opener_fixture, an_address_reaches_the_program_as_one_untouched_argument)
{
    // Through a shell, any of these would leave a file "ran" beside the program.
    std::string const ran = (dir.path() / "ran").string();
    system_browser browser(program.string());
    for (std::string const& address : {
             "https://a.example/?q=1&r=2#top"s,
             "https://a.example/$(touch${IFS}" + ran + ")`touch${IFS}" + ran + "`",
             "https://a.example/;touch${IFS}" + ran + "|touch${IFS}" + ran + "&&touch${IFS}" + ran,
             "https://a.example/\"'\\*"s,
             "HTTP://A.EXAMPLE/Ü"s,
         }) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(browser.open(address));
        // The leading 1 is the argument count, so an address split at a special character would
        // fail even if all its pieces were passed on. Waiting here also means that each run has
        // finished before the directory is searched below.
        EXPECT_EQ(arguments(std::chrono::seconds(10)), (std::vector<std::string>{"1", address}));
    }
    EXPECT_TRUE(strays().empty());
}

TEST_F(opener_fixture, anything_but_a_web_address_starts_nothing)
{
    system_browser browser(program.string());
    for (std::string const address : {"", "https://", "--help", "-h https://a.example/", "file:///etc/passwd",
                                      "javascript:alert(1)", "/usr/bin/id", " https://a.example/",
                                      // An opener or a log takes a space or line break as the end
                                      // of an address, and whatever follows as something else.
                                      "http://a b", "https://a.example/\nhttps://b.example/",
                                      "https://a.example/\r\nX-Header: 1", "https://a.example/\t",
                                      "https://a.example/\x7f", "https://a.example/ "}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(browser.open(address));
    }
    // One wait covers the whole list: a program started by any of these addresses would have left
    // got in the directory, as nothing in the loop removes it.
    EXPECT_EQ(arguments(std::chrono::milliseconds(200)), std::nullopt);
}

TEST_F(opener_fixture, a_missing_program_is_no_failure_of_the_app)
{
    system_browser browser((dir.path() / "no-such-opener").string());
    EXPECT_FALSE(browser.open("https://a.example/"));
}

// --- the house adverts ---

struct house_ads_test : ::testing::Test {
    // A clock moved by hand through after(), so no test here sleeps. It and opened are declared
    // before ads because the callbacks given to ads use both through this, and so they exist for
    // as long as ads does.
    std::chrono::steady_clock::time_point now{};
    std::vector<std::string> opened;
    house_ads ads{"https://full.example/", [this](std::string_view a) { opened.emplace_back(a); },
                  [this] { return now; }, std::chrono::milliseconds(3000)};

    void start()
    {
        ads.start("banner-unit", "interstitial-unit");
        ads.add_banner();
        ads.load_interstitial();
    }
    void after(int ms) { now += std::chrono::milliseconds(ms); }
    void show_when_ready()
    {
        start();
        after(3000);
        ASSERT_EQ(ads.interstitial_status(), "Ready");
        ads.show_interstitial();
        ASSERT_TRUE(ads.look().panel);
    }
};

TEST_F(house_ads_test, the_interstitial_is_ready_a_while_after_its_load_and_shows_once)
{
    start();
    EXPECT_EQ(ads.look(), (house_ads_look{true, false}));
    // One millisecond short of the 3000 set for ads. The single one added further down reaches it
    // exactly, and that already counts as ready.
    after(2999);
    EXPECT_EQ(ads.interstitial_status(), "NotReady");
    // Shown before it is ready it does not show, and stays to be shown later.
    ads.show_interstitial();
    EXPECT_FALSE(ads.look().panel);
    after(1);
    EXPECT_EQ(ads.interstitial_status(), "Ready");
    ads.show_interstitial();
    EXPECT_EQ(ads.look(), (house_ads_look{true, true}));
    // Showing uses the load up at once, while the panel is still on screen, which is why the
    // second show after closing does nothing.
    EXPECT_EQ(ads.interstitial_status(), "NotReady");
    EXPECT_TRUE(ads.press({close_box.left() + 1, close_box.top() + 1}));
    ads.show_interstitial();
    EXPECT_EQ(ads.look(), (house_ads_look{true, false}));
}

TEST_F(house_ads_test, nothing_is_served_before_the_service_starts)
{
    // Without start these calls have no effect: a minute is twenty times the load time and still
    // nothing is ready, and a press where the banner would be is not taken.
    ads.add_banner();
    ads.load_interstitial();
    after(60000);
    EXPECT_EQ(ads.interstitial_status(), "NotReady");
    EXPECT_EQ(ads.look(), house_ads_look{});
    EXPECT_FALSE(ads.press({320, 50}));
}

struct press_case {
    char const* name;
    point at;
    bool taken;
    bool opens;
    bool panel_after;
};

TEST_F(house_ads_test, the_panel_takes_every_press_and_only_its_buttons_act)
{
    // The boxes include their last row: the corner made of x.first and y.last still closes the
    // panel, while y.last + 1 is already off the action button. The action both opens the address
    // and closes the panel.
    press_case const cases[] = {
        {"close button", close_box.centre(), true, false, false},
        {"close button's corner", {close_box.x.first, close_box.y.last}, true, false, false},
        {"action button", {320, action_box.centre().y}, true, true, false},
        {"just below the action", {320, action_box.y.last + 1}, true, false, true},
        {"where the banner lies", {100, 50}, true, false, true},
        {"where a screen's band lies", {320, 850}, true, false, true},
        {"corner of the canvas", {0, canvas_height - 1}, true, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, since some presses close the panel. It is given no ready
        // time, so the wait below has to be the class's default. The clock runs on from row to
        // row, which works because the wait counts from each load.
        house_ads fresh{"https://full.example/", [this](std::string_view a) { opened.emplace_back(a); },
                        [this] { return now; }};
        fresh.start("a", "b");
        fresh.add_banner();
        fresh.load_interstitial();
        after(static_cast<int>(house_ads::default_ready_after.count()));
        fresh.show_interstitial();
        ASSERT_TRUE(fresh.look().panel);
        // opened is shared by all rows, so the address from the action button's row would
        // otherwise be counted again in the next.
        opened.clear();
        EXPECT_EQ(fresh.press(c.at), c.taken);
        EXPECT_EQ(opened,
                  c.opens ? std::vector<std::string>{"https://full.example/"} : std::vector<std::string>{});
        EXPECT_EQ(fresh.look().panel, c.panel_after);
    }
}

TEST_F(house_ads_test, without_the_panel_the_banner_takes_its_own_presses_only)
{
    start();
    EXPECT_TRUE(ads.press({320, 50}));
    EXPECT_EQ(opened, std::vector<std::string>{"https://full.example/"});
    // The first point is one row below the banner. A press that is not taken must not open
    // anything either, hence the size of still 1 afterwards.
    for (point const p : {point{320, banner_box.y.last + 1}, point{320, 230}, point{320, 850}}) {
        EXPECT_FALSE(ads.press(p));
    }
    EXPECT_EQ(opened.size(), 1U);
    // Once the panel has closed, presses reach the screen again.
    show_when_ready();
    EXPECT_TRUE(ads.press({close_box.left() + 1, close_box.top() + 1}));
    EXPECT_FALSE(ads.press({320, 850}));
}

}  // namespace
}  // namespace corelyn
