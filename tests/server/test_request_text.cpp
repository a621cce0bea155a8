// Text in a request is well-formed UTF-8, as bytes or as JSON escapes; anything else is refused
// rather than read with U+FFFD in place of what could not be read.
#include "platform/data/protocol/kvjson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(RequestText, Utf8IsWellFormedOrRefused) {
    const struct {
        const char* name;
        // A std::string rather than a char pointer, so that the s-suffixed "a\0b" keeps all three
        // bytes and the NUL is checked as a character instead of ending the input.
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ascii_longer_than_a_word", "select 1 from rdb$database where x = 'abc'", true},
        {"a_nul_is_a_character", "a\0b"s, true},
        {"two_bytes", "a\xc3\xa7\xc3\xa3o", true},
        {"three_bytes", "\xe2\x82\xac", true},
        {"four_bytes", "\xf0\x9f\x98\x80", true},
        {"the_last_character", "\xf4\x8f\xbf\xbf", true},
        {"before_the_surrogates", "\xed\x9f\xbf", true},
        {"after_the_surrogates", "\xee\x80\x80", true},
        {"a_continuation_alone", "a\x80", false},
        {"a_lead_that_starts_nothing", "\xff", false},
        {"cut_short_at_the_end", "abcdefgh\xe2\x82", false},
        {"cut_short_by_ascii", "\xe2\x82z", false},
        {"overlong_two", "\xc1\xbf", false},
        {"overlong_three", "\xe0\x9f\xbf", false},
        {"overlong_four", "\xf0\x8f\xbf\xbf", false},
        {"a_high_surrogate", "\xed\xa0\x80", false},
        {"a_low_surrogate", "\xed\xbf\xbf", false},
        {"past_the_last_character", "\xf4\x90\x80\x80", false},
        {"a_five_byte_lead", "\xf8\x88\x80\x80\x80", false},
        {"bad_after_eight_good", "abcdefgh\xc3(", false},
    };
    // Each case is checked on its own and tagged with its name, so one failure names its row.
    // Several inputs put the bad byte after eight or more good ones, so a fault must still be
    // found past the first eight bytes.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

// A high-half escape must be followed at once by a low-half escape. The refused cases are a high
// half alone, one followed by a plain character, a low half alone, one followed by a non-surrogate
// escape, two high halves, and a pair in reverse order.
TEST(RequestText, EscapedHalvesOfASurrogatePairAreReadOnlyAsAPair) {
    const struct {
        const char* json;
        const char* utf8; // nullptr: refused
    } cases[] = {
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("a\u00e7b")", "a\xc3\xa7"
                          "b"},
        {R"("\ud800")", nullptr},
        {R"("\ud800x")", nullptr},
        {R"("\udc00")", nullptr},
        {R"("\ud800\u0041")", nullptr},
        {R"("\ud800\ud800")", nullptr},
        {R"("\ude00\ud83d")", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh reader for each case, so a throw in one case leaves nothing behind for the next.
        JsonReader in{QByteArrayView(c.json)};
        if (c.utf8) {
            EXPECT_EQ(in.readUtf8(), QByteArray(c.utf8));
        } else {
            EXPECT_THROW(in.readUtf8(), EJson);
        }
    }
}

} // namespace
