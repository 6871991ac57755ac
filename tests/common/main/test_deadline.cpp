// Every test executable's backstop: a test still running after its deadline ends the process
// with a message naming it, so a wait that never ends (a dropped event, a modal loop nobody
// closes, a blocking read of a child) fails at once instead of holding the run until ctest's
// time-out. The waits in the tests carry shorter deadlines of their own; this one only catches
// what they miss.
//
// The deadline: $MORVANE_TEST_DEADLINE seconds, else 240 s (1200 s with MORVANE_SLOW_TESTS),
// four times that under a sanitizer. The watchdog thread starts with the first test.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::chrono::seconds Deadline()
{
    if (const char* text = std::getenv("MORVANE_TEST_DEADLINE"))
        if (const long seconds = std::strtol(text, nullptr, 10); seconds > 0) return std::chrono::seconds(seconds);
    long seconds = std::getenv("MORVANE_SLOW_TESTS") ? 1200 : 240;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    seconds *= 4;
#endif
    return std::chrono::seconds(seconds);
}

class DeadlineListener final : public testing::EmptyTestEventListener {
public:
    ~DeadlineListener() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void OnTestStart(const testing::TestInfo& test) override
    {
        std::lock_guard lock(m_mutex);
        m_name = std::string(test.test_suite_name()) + "." + test.name();
        m_started = std::chrono::steady_clock::now();
        m_running = true;
        if (!m_thread.joinable()) m_thread = std::thread([this] { Watch(); });
        m_changed.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_changed.notify_all();
    }

private:
    void Watch()
    {
        const std::chrono::seconds deadline = Deadline();
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_running) {
                m_changed.wait(lock);
                continue;
            }
            const auto until = m_started + deadline;
            if (m_changed.wait_until(lock, until) == std::cv_status::timeout && m_running &&
                std::chrono::steady_clock::now() >= m_started + deadline) {
                std::fprintf(stderr, "DEADLINE: %s was still running after %lld s: a wait in it never ended\n",
                             m_name.c_str(), static_cast<long long>(deadline.count()));
                std::fflush(stderr);
                std::_Exit(124);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    std::string m_name;
    std::chrono::steady_clock::time_point m_started;
    bool m_running = false;
    bool m_quit = false;
};

// Registered before gtest_main runs the tests; GoogleTest owns the listener from here on.
const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new DeadlineListener);
    return true;
}();

}  // namespace
