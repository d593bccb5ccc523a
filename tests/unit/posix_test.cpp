/*
 * Checks the system calls behind reading and writing against a real POSIX system, mostly while
 * signals break into them. A fixture installs a handler and makes a named pipe; each test on it
 * blocks a thread on that pipe, pesters it, and then lets it finish.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "runtime/read_file.h"
#include "runtime/stream.h"

namespace {

TEST(Posix, GivesRandomNumbers) {
    EXPECT_NE(os::random(), os::random());
}

// Calls that a signal breaks into while they wait on a pipe.
class Interrupted : public testing::Test {
protected:
    void SetUp() override {
        // Without SA_RESTART, a blocked call fails with EINTR instead of carrying on by itself.
        struct sigaction without_restart {};
        without_restart.sa_handler = [](int /*signal*/) {};
        ASSERT_EQ(sigaction(SIGUSR1, &without_restart, nullptr), 0);
        ASSERT_EQ(mkfifo(pipe_.c_str(), S_IRUSR | S_IWUSR), 0);
    }

    void TearDown() override { unlink(pipe_.c_str()); }

    static void pester(std::thread& thread) {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pthread_kill(thread.native_handle(), SIGUSR1);
        }
    }

    const std::string pipe_ = testing::TempDir() + "repeats-pipe-" + std::to_string(getpid());
};

TEST_F(Interrupted, OpenAndReadCarryOn) {
    std::thread reader([&] { EXPECT_EQ(read_file(pipe_).data.text(), "text"); });
    pester(reader);
    // Lets the reader's open return, so the second round of signals meets its read.
    const int fd = open(pipe_.c_str(), O_WRONLY);
    pester(reader);
    EXPECT_EQ(write(fd, "text", 4), 4);
    close(fd);
    reader.join();
}

TEST_F(Interrupted, WriteCarriesOn) {
    const std::string more_than_a_pipe_holds(2'000'000, 'x');
    std::thread writer([&] {
        const int fd = open(pipe_.c_str(), O_WRONLY);
        Stream stream({fd, os::Device::plain});
        stream.write(more_than_a_pipe_holds);
        EXPECT_EQ(stream.failure(), os::success);
        close(fd);
    });
    // Lets the writer's open return but takes nothing, so the pipe fills and the signals meet a
    // blocked write.
    const int idle_reader = open(pipe_.c_str(), O_RDONLY);
    pester(writer);
    EXPECT_EQ(read_file(pipe_).data.size, more_than_a_pipe_holds.size());
    writer.join();
    close(idle_reader);
}

}  // namespace
