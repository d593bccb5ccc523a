// The whole program against faults that a real system is hard to talk into.

#include <gmock/gmock.h>

#include <limits>

#include "scripted_os.h"

int program_main(int argc, char** argv);

namespace {

using os::Device;
using os::Language;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

constexpr os::Code disk_full = 112;
constexpr os::Code bad_medium = 23;

// Each test starts from an empty script. The messages end in a line break, which the expected
// reports lack because it is trimmed.
void reset() {
    script = {};
    script.messages = {{{disk_full, Language::english}, "Disk full.\r\n"},
                       {{bad_medium, Language::english}, "Bad medium.\r\n"},
                       {{os::write_fault, Language::english}, "Write fault.\r\n"},
                       {{os::not_found, Language::english}, "Not found.\r\n"}};
}

int run(std::vector<std::string> arguments) {
    script.arguments = std::move(arguments);
    const int status = program_main(0, nullptr);
    // Every file opened has to be closed again, after errors too.
    EXPECT_EQ(script.open_files, 0);
    return status;
}

// Runs on a file named twice, so that each of its lines is reported.
int run_twice_on(const std::string& text) {
    script.files["f"] = {.size = text.size(), .deliveries = {text}};
    return run({"f", "f"});
}

std::string bytes_of(std::u16string_view units) {
    // In the byte order of the machine, as put_unit writes them.
    return {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)};
}

template <typename Text>
Text times(std::size_t count, const Text& text) {
    Text result;
    while (count-- > 0) {
        result += text;
    }
    return result;
}

class Program : public testing::Test {
    void SetUp() override { reset(); }
};

TEST_F(Program, CountsNothingOfAFileThatFailsMidway) {
    // Had these lines counted, a would be reported from here and b from both files together.
    script.files["bad"] = {.size = 100, .deliveries = {"a\na\nb\n"}, .ending = bad_medium};
    script.files["good"] = {.deliveries = {"b\nc", "\nc"}};
    EXPECT_EQ(run({"bad", "good"}), 0);
    EXPECT_THAT(script.errors.taken, ElementsAre("read bad: Bad medium.\n"));
    EXPECT_THAT(script.output.taken, ElementsAre("2\tc\n"));
}

TEST_F(Program, RefusesAnEmptyPathWithoutAskingTheSystem) {
    EXPECT_EQ(run({""}), 0);
    EXPECT_THAT(script.errors.taken, ElementsAre("open : Not found.\n"));
    EXPECT_THAT(script.opened, IsEmpty());
}

TEST_F(Program, ReadsToTheEndWhateverSizeWasAnnounced) {
    const std::string line(999, 'x');
    const std::string text = line + "\n" + line;
    // Without a usable size the block starts at 512 and grows to 1536 and 3584. The text is 1999
    // bytes, which leaves 3584 - 1999 = 1585 for the read that finds the end.
    const std::vector<std::size_t> from_nothing{512, 1024, 2048, 1585};
    // A right size needs one block: 1999 + 512 = 2511, and 512 remain. With 1998 only 511 would
    // remain, so the block grows to 2 * 2510 + 512 = 5532. The last size would pass for 1999 if it
    // were cut to 32 bits.
    const std::map<std::uint64_t, std::vector<std::size_t>> read_sizes_by_size{
        {1999, {2511, 512}},
        {1998, {2510, 3533}},  // One byte short of 512 free.
        {100, {612, 1124, 2248, 1985}},
        {999'999'999, {1'000'000'511, 999'998'512}},
        {0, from_nothing},
        {1'000'000'000, from_nothing},
        {(std::uint64_t{1} << 32) + 1999, from_nothing},
    };
    for (const auto& [size, read_sizes] : read_sizes_by_size) {
        SCOPED_TRACE(size);
        reset();
        script.files["f"] = {.size = size, .deliveries = {text}};
        EXPECT_EQ(run({"f"}), 0);
        EXPECT_EQ(script.read_sizes, read_sizes);
        EXPECT_THAT(script.output.taken, ElementsAre("2\t" + line + "\n"));
    }
}

TEST_F(Program, GoesOnAfterAFileThatOutgrowsTheLargestBlock) {
    // The first block is 536'870'016 + 512 bytes and the second twice that plus 512, or
    // 1'073'741'568, which the endless file fills as well.
    script.files["huge"] = {.size = 536'870'016, .endless = true};
    script.files["small"] = {.size = 3, .deliveries = {"a\na"}};
    EXPECT_EQ(run({"huge", "small"}), 0);
    // The third block would be of 2^31 bytes, one too many.
    EXPECT_THAT(script.read_sizes, ElementsAre(536'870'528, 536'871'040, 515, 512));
    EXPECT_THAT(script.errors.taken, ElementsAre("file too large to read\n"));
    EXPECT_THAT(script.output.taken, ElementsAre("2\ta\n"));
}

TEST_F(Program, DescribesACodeInEnglishThenInAnyLanguageThenByNumber) {
    script.messages = {{{1, Language::english}, "English."},
                       {{1, Language::any}, "Anglais."},
                       {{2, Language::any}, "Déjà vu.\r\n"},
                       {{3, Language::english}, "Two\r\nlines %1. \n\r\r\n"},
                       {{4, Language::english}, "\r\n"}};
    // A message that is empty once trimmed still wins over the number, which stands in only where
    // there is no message. Line breaks go from the end alone, and a trailing space stays. Codes
    // print as signed 32-bit numbers.
    const std::map<os::Code, std::string> descriptions{
        {1, "English."},
        {2, "Déjà vu."},
        {3, "Two\r\nlines %1. "},
        {4, ""},
        {336, "winapi error #336"},
        {0x80000000, "winapi error #-2147483648"},
        {0xFFFFFFFF, "winapi error #-1"},
    };
    for (const auto& [code, description] : descriptions) {
        script.errors = {};
        script.files["f"] = {.ending = code};
        EXPECT_EQ(run({"f"}), 0);
        EXPECT_THAT(script.errors.taken, ElementsAre("read f: " + description + "\n"));
    }
}

TEST_F(Program, AsksTheSystemForItsKey) {
    run({});
    EXPECT_GT(script.random_numbers, 0);
}

TEST_F(Program, WritesEachLineOnce) {
    EXPECT_EQ(run_twice_on("a\nbb\n"), 0);
    // The line feed at the end leaves an empty line, counted once per reading. The order is open.
    EXPECT_THAT(script.output.taken, UnorderedElementsAre("2\ta\n", "2\tbb\n", "2\t\n"));
}

TEST_F(Program, HandsTheRestOfAShortWriteAgain) {
    script.output.answers = {{.size = 1}, {.size = 3}};
    EXPECT_EQ(run_twice_on("abcd"), 0);
    EXPECT_THAT(script.output.taken, ElementsAre("2", "\tab", "cd\n"));
}

TEST_F(Program, AttemptsEveryLineAndThenReportsTheFirstLoss) {
    struct Case {
        std::deque<os::Transfer> answers;
        std::string description;
    };
    // A broken pipe is no loss, so the second case reports what came after it. A write that takes
    // nothing becomes os::write_fault.
    const std::vector<Case> cases{
        {{{.code = disk_full}, {.code = bad_medium}}, "Disk full."},
        {{{.code = Script::broken_pipe}, {.code = disk_full}}, "Disk full."},
        {{{.size = 0}, {.code = Script::broken_pipe}}, "Write fault."},
    };
    for (const Device device : {Device::plain, Device::utf16_console}) {
        for (const auto& [answers, description] : cases) {
            reset();
            script.output.device = device;
            script.output.answers = answers;
            EXPECT_EQ(run_twice_on("a\nb\nc"), 1);
            // The third write has no answer set and succeeds, which shows that the failures before
            // it did not stop the report.
            EXPECT_THAT(script.output.taken, ElementsAre("", "", testing::Not("")));
            EXPECT_THAT(script.errors.taken,
                        ElementsAre("write standard output: " + description + "\n"));
        }
    }
}

TEST_F(Program, KeepsQuietWhenNobodyIsThereToRead) {
    script.output.answers.assign(2, {.code = Script::broken_pipe});
    EXPECT_EQ(run_twice_on("a\nb"), 0);
    EXPECT_THAT(script.output.taken, SizeIs(2));

    // An absent device is never written to, so the waiting disk_full does not come up.
    script.output = {.device = Device::absent, .answers = {{.code = disk_full}}, .taken = {}};
    EXPECT_EQ(run_twice_on("a\nb"), 0);
    EXPECT_THAT(script.errors.taken, IsEmpty());
}

TEST_F(Program, IgnoresAFailedWriteToStandardError) {
    script.errors.answers = {{.code = disk_full}};
    EXPECT_EQ(run({"a", "b"}), 0);
    EXPECT_THAT(script.errors.taken, ElementsAre("", "open b: Not found.\n"));
}

TEST_F(Program, ShowsAConsolePiecesOf16000Characters) {
    const auto faces = [](std::size_t count) { return times<std::u16string>(count, u"😀"); };
    // The report is 2 + 32000 + 1 characters, hence pieces of 16000, 16000 and 3. Each face takes
    // two UTF-16 units, so counting units would cut elsewhere.
    const auto line = times<std::string>(32000, "😀");
    const std::string first_piece = bytes_of(u"2\t" + faces(15998));
    script.output.device = Device::utf16_console;
    // Six bytes are the digit, the tab and half of the first face; the rest must follow from
    // there.
    script.output.answers = {{.size = 6}};
    EXPECT_EQ(run_twice_on(line), 0);
    EXPECT_THAT(script.output.taken,
                ElementsAre(first_piece.substr(0, 6), first_piece.substr(6), bytes_of(faces(16000)),
                            bytes_of(faces(2) + u"\n")));

    script.output.taken = {};
    script.output.answers = {{.size = first_piece.size()}, {.code = bad_medium}};
    EXPECT_EQ(run_twice_on(line), 1);
    // The failed second piece ends the line, so the third is not tried.
    EXPECT_THAT(script.output.taken, ElementsAre(first_piece, ""));
}

TEST_F(Program, SaysSoWhicheverAllocationFails) {
    // Enough to grow the file's block, the slots, the chunks and the report's line.
    auto text = times<std::string>(2, std::string(100'000, 'x') + "\n");
    // All different, so only the long line is reported.
    for (int i = 0; i < 30'000; ++i) {
        text += std::to_string(i) + "\n";
    }
    const auto run_with = [&](std::size_t allocations) {
        reset();
        script.errors.device = Device::utf8_console;
        script.files["f"] = {.deliveries = {text}};
        script.arguments = {"f"};
        script.allocations_left = allocations;
        program_main(0, nullptr);
        // What was allowed less what is left is the number the run used.
        return allocations - *std::exchange(script.allocations_left, std::nullopt);
    };
    const std::size_t needed = run_with(std::numeric_limits<std::size_t>::max());
    ASSERT_GT(needed, 0U);
    // Each limit is below what the run needs, so some allocation fails in every round. EXPECT_EXIT
    // runs it in a child process, since out_of_memory does not return.
    for (std::size_t allowed = 0; allowed < needed; ++allowed) {
        EXPECT_EXIT(run_with(allowed), testing::ExitedWithCode(2), testing::Eq("out of memory\n"));
    }
}

}  // namespace
