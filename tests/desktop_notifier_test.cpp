// The notifier against a stand-in notification service on a private session bus: what the desktop
// is told, bodies for services that read markup, a service that hangs or is missing, and clicks.
#include "platform/desktop/desktop_notifier.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace corelyn {
namespace {

std::filesystem::path const fake_service = std::filesystem::path(CORELYN_SOURCE_DIR) / "tests" /
                                           "fake_notification_service.py";

// A program run with pipes to its standard input and output; ended with the object.
class child_process {
public:
    // quiet sends its standard error to /dev/null.
    explicit child_process(std::vector<std::string> const& command, bool quiet = false)
    {
        int to_child[2];
        int from_child[2];
        if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        std::vector<char*> argv;
        for (std::string const& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
    }
    child_process(child_process const&) = delete;
    child_process& operator=(child_process const&) = delete;
    ~child_process()
    {
        ::close(in_);
        ::close(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The next line it prints, or nothing if none comes within ten seconds.
    std::optional<std::string> read_line()
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (buffered_.find('\n') == std::string::npos) {
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char chunk[256];
            ssize_t const got = ::read(out_, chunk, sizeof chunk);
            if (got <= 0) {
                return std::nullopt;
            }
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
        std::size_t const end = buffered_.find('\n');
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
    }

    void write_line(std::string const& line)
    {
        std::string const text = line + "\n";
        EXPECT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// A session bus of the test's own, with nothing on it that the bus could start by itself.
class notifier_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            saved_address_ = address;
        }
        std::ofstream(dir_.path() / "bus.conf")
            << "<busconfig><type>session</type><listen>unix:dir=" << dir_.path().string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
               "</policy></busconfig>\n";
        bus_.emplace(std::vector<std::string>{"dbus-daemon", "--config-file=" + (dir_.path() / "bus.conf").string(),
                                              "--nofork", "--print-address=1"},
                     true);
        std::optional<std::string> const address = bus_->read_line();
        ASSERT_TRUE(address) << "the private bus did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    }

    void TearDown() override
    {
        service_.reset();
        bus_.reset();
        if (saved_address_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_address_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }

    void start_service(std::vector<std::string> const& options)
    {
        std::vector<std::string> command{"/usr/bin/python3", fake_service.string(), log().string()};
        command.insert(command.end(), options.begin(), options.end());
        service_.emplace(command);
        ASSERT_EQ(service_->read_line(), "ready");
    }

    // Acts as the user on the service's side and waits until it has.
    void user_does(std::string const& action)
    {
        service_->write_line(action);
        ASSERT_EQ(service_->read_line(), "done");
    }

    std::vector<nlohmann::json> received()
    {
        std::vector<nlohmann::json> notes;
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);) {
            notes.push_back(nlohmann::json::parse(line));
        }
        return notes;
    }

    std::filesystem::path log() const { return dir_.path() / "received"; }

private:
    testing::scratch_dir dir_;
    std::optional<child_process> bus_;
    std::optional<child_process> service_;
    std::optional<std::string> saved_address_;
};

notification reminder(std::string body)
{
    return {46381.5, "Time to Workout!", std::move(body), "daily_reward"};
}

struct service_case {
    char const* name;
    std::vector<std::string> options;  // of the stand-in service
    std::string body;                  // as the reminder has it
    std::string received;              // as the service gets it
};

void PrintTo(service_case const& c, std::ostream* out) { *out << c.name; }

class notifier_service : public notifier_test, public ::testing::WithParamInterface<service_case> {};

// Never waiting is checked without a clock: the answer cannot have come while show ran.
TEST_P(notifier_service, hands_the_note_over_without_waiting_and_as_the_desktop_expects)
{
    service_case const& c = GetParam();
    start_service(c.options);
    std::optional<bool> taken;
    {
        desktop_notifier notifier({"Corelyn test", {}});
        notifier.show(reminder(c.body), [&taken](bool answer) { taken = answer; });
        EXPECT_FALSE(taken) << "show waited for the service";
        notifier.finish();
    }
    // A service that hangs has the note all the same, so it counts as shown.
    EXPECT_EQ(taken, true);
    std::vector<nlohmann::json> const notes = received();
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_EQ(notes[0]["app_name"], "Corelyn test");
    EXPECT_EQ(notes[0]["app_icon"], "corelyn");
    EXPECT_EQ(notes[0]["hints"]["desktop-entry"], "corelyn");
    EXPECT_EQ(notes[0]["summary"], "Time to Workout!");
    EXPECT_EQ(notes[0]["body"], c.received);
    EXPECT_EQ(notes[0]["actions"], nlohmann::json::array());
}

INSTANTIATE_TEST_SUITE_P(
    services, notifier_service,
    ::testing::Values(
        service_case{"plain_text", {}, "Sit <b>up</b> & <img src='x'/>", "Sit <b>up</b> & <img src='x'/>"},
        service_case{"markup",
                     {"--markup"},
                     "Sit <b>up</b> & <a href='file:///etc'>it</a>",
                     "Sit &lt;b&gt;up&lt;/b&gt; &amp; &lt;a href='file:///etc'&gt;it&lt;/a&gt;"},
        service_case{"hangs", {"--hang"}, "Every sit-up counts.", "Every sit-up counts."}),
    [](auto const& shown) { return std::string(shown.param.name); });

TEST_F(notifier_test, without_a_service_nothing_is_taken)
{
    for (char const* address : {"", "unix:path=/nonexistent/corelyn-test-bus"}) {
        SCOPED_TRACE(address);
        if (*address != '\0') {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        }
        std::vector<bool> answers;
        desktop_notifier notifier({"Corelyn test", {}});
        for (int i = 0; i < 2; ++i) {
            notifier.show(reminder("Every sit-up counts."), [&answers](bool taken) { answers.push_back(taken); });
        }
        notifier.finish();
        EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    }
    EXPECT_TRUE(received().empty());
}

// Signals arrive in the order they were sent, so once the last click has run the earlier ones
// have had their chance.
TEST_F(notifier_test, a_click_on_a_reminder_on_screen_runs_the_click)
{
    start_service({});
    int clicks = 0;
    desktop_notifier notifier({"Corelyn test", [&clicks] { ++clicks; }});
    for (int i = 0; i < 2; ++i) {
        notifier.show(reminder("Every sit-up counts."), [](bool) {});
    }
    notifier.finish();
    ASSERT_EQ(received().size(), 2U);
    EXPECT_EQ(received()[0]["actions"], (nlohmann::json{"default", "Open"}));

    // The service numbers its notifications from 1: 7 is not ours, and 1 is no longer on screen.
    for (char const* action : {"click 7", "close 1", "click 1", "click 2"}) {
        user_does(action);
    }
    for (int i = 0; i < 1000 && clicks == 0; ++i) {
        notifier.poll();
        ::usleep(10'000);
    }
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace corelyn
