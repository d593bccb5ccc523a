#include "runtime/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

template <typename Unit>
std::basic_string<Unit> convert(std::string_view text, char* (*put)(char*, char32_t)) {
    std::basic_string<Unit> units(text.size() * max_character_size, Unit{});
    char* const first = reinterpret_cast<char*>(units.data());
    char* end = first;
    while (!text.empty()) {
        end = put(end, take_character(text));
    }
    units.resize(static_cast<std::size_t>(end - first) / sizeof(Unit));
    return units;
}

TEST(Text, KeepsTheCharactersAtTheEdgesOfEachForm) {
    const auto text = "\0\t\r\x7F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"sv;
    EXPECT_EQ(convert<char>(text, put_utf8), text);
    EXPECT_EQ(convert<char16_t>(text, put_utf16),
              u"\0\t\r\x7F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"sv);
}

TEST(Text, ReplacesEachByteThatBeginsNoCharacter) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"\xE2\x82\n", "��\n"},                       // cut short
        {"\xF0\x9F\x98\x80"sv.substr(0, 3), "���"},   // cut short by the end of the text
        {"\xE2\xE2\x82\xAC", "�€"},                   // cut short by another
        {"\x80\xBF", "��"},                           // no lead
        {"\xC0\x80\xC1\xBF", "����"},                 // overlong
        {"\xE0\x9F\xBF\xF0\x8F\xBF\xBF", "�������"},  // overlong
        {"\xED\xA0\x80\xED\xBF\xBF", "������"},       // surrogates
        {"\xF4\x90\x80\x80", "����"},                 // beyond Unicode
        {"\xF8\x88\x80\x80\x80\xFF", "������"},       // five bytes and more
    };
    for (const auto& [bytes, shown] : cases) {
        EXPECT_EQ(convert<char>(bytes, put_utf8), shown);
    }
}

TEST(Text, HasRoomForEveryDigitOfACount) {
    EXPECT_EQ(Decimal(UINT64_MAX).text(), "18446744073709551615");
}

}  // namespace
