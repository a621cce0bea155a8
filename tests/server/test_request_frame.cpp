// The framing the connections' thread reads from a request as it arrives: where the head ends,
// what it says of the body, and where a chunked body ends, whatever pieces the bytes come in.
#include "server/request_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The request line and a Host header, each ended by CRLF; every case appends its own headers and
// then the blank line.
const std::string kStart = "POST /x HTTP/1.1\r\nHost: h\r\n";

TEST(RequestFrame, TheHeadTellsTheBodysFraming) {
    const struct {
        const char* name;
        std::string head;
        bool lengthGiven;
        std::size_t length;
        bool lengthInvalid;
        bool chunked;
        bool ambiguous;
    } cases[] = {
        {"a_length", "Content-Length: 12\r\n", true, 12, false, false, false},
        {"a_length_any_case_and_blanks", "content-LENGTH:  7 \r\n", true, 7, false, false, false},
        {"no_length", "", false, 0, false, false, false},
        {"a_negative_length", "Content-Length: -1\r\n", false, 0, true, false, false},
        {"a_length_with_a_sign", "Content-Length: +5\r\n", false, 0, true, false, false},
        {"two_lengths", "Content-Length: 3\r\nContent-Length: 3\r\n", false, 3, false, false, true},
        {"chunks", "Transfer-Encoding: chunked\r\n", false, 0, false, true, false},
        {"chunks_after_gzip", "Transfer-Encoding: gzip, Chunked\r\n", false, 0, false, true, false},
        {"chunked_not_last", "Transfer-Encoding: chunked, gzip\r\n", false, 0, false, false, false},
        {"a_length_and_chunks", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", true, 3,
         false, true, true},
    };
    // Every head is followed by "\r\nbody", so headBytes counts through the blank line and leaves
    // out the four body bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = kStart + c.head + "\r\nbody";
        const RequestFrame f = ScanRequestHead(bytes);
        EXPECT_EQ(f.headBytes, bytes.size() - 4);
        EXPECT_EQ(f.lengthGiven, c.lengthGiven);
        if (c.lengthGiven) {
            // contentLength is compared only when lengthGiven, since a refused length's value is
            // not part of the contract.
            EXPECT_EQ(f.contentLength, c.length);
        }
        EXPECT_EQ(f.lengthInvalid, c.lengthInvalid);
        EXPECT_EQ(f.chunked, c.chunked);
        EXPECT_EQ(f.ambiguous, c.ambiguous);
        EXPECT_FALSE(f.nul);
    }
}

TEST(RequestFrame, AHeadIsReadOnceItIsWholeWhereverTheSearchGoesOn) {
    const std::string bytes = kStart + "Authorization: Basic eDp5\r\nExpect: 100-continue\r\n\r\n";
    // Every strict prefix lacks the blank line and must give 0, which stands for "head not whole
    // yet".
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_EQ(ScanRequestHead(bytes.substr(0, cut)).headBytes, 0u) << cut;
    // Looked for again from where the last look ended (before the last byte came), the blank
    // line split across the two.
    for (std::size_t from = 0; from < bytes.size(); ++from) {
        // from is where the search resumes. Every start, including one inside the final CRLF CRLF,
        // must find the same end and parse the same headers.
        const RequestFrame f = ScanRequestHead(bytes, from);
        EXPECT_EQ(f.headBytes, bytes.size()) << from;
        EXPECT_EQ(f.authorization, "Basic eDp5");
        EXPECT_TRUE(f.expectsContinue);
    }
}

TEST(RequestFrame, ANulAnywhereInTheHeadIsSeen) {
    // The s suffix makes each literal a std::string of its full length, so the embedded \0 is kept
    // rather than ending the string. The NUL sits in a value, in a name, and in Authorization.
    for (const std::string& head : {"X-Nota: a\0b\r\n"s, "X\0: b\r\n"s, "Authorization: \0\r\n"s}) {
        const RequestFrame f = ScanRequestHead(kStart + head + "\r\n");
        EXPECT_GT(f.headBytes, 0u);
        EXPECT_TRUE(f.nul);
    }
    // One in the body is the body's business.
    EXPECT_FALSE(ScanRequestHead(kStart + "Content-Length: 1\r\n\r\n\0"s).nul);
}

// A fresh ChunkedBody scans the whole body in one call; end is meaningful only when the state is
// Complete.
ChunkedBody::State scanWhole(const std::string& body, std::size_t& end) {
    ChunkedBody chunks;
    const ChunkedBody::State state = chunks.scan(body);
    end = chunks.end();
    return state;
}

TEST(RequestFrame, AChunkedBodyEndsAfterItsLastChunkAndTrailers) {
    using State = ChunkedBody::State;
    const struct {
        const char* name;
        std::string body;
        State state;
        std::size_t end; // when complete
    } cases[] = {
        {"one_chunk", "5\r\nhello\r\n0\r\n\r\nNEXT", State::Complete, 15},
        {"upper_case_size_and_extensions", "A;x=1\r\n0123456789\r\n0 ;y\r\n\r\n", State::Complete,
         27},
        {"trailer_fields", "1\r\nx\r\n0\r\nX-Soma: 1\r\nX-Outro: 2\r\n\r\n", State::Complete, 34},
        {"no_last_chunk_yet", "5\r\nhello\r\n", State::Incomplete, 0},
        {"no_blank_line_after_the_last", "0\r\n", State::Incomplete, 0},
        {"data_cut_short", "5\r\nhel", State::Incomplete, 0},
        {"no_size", "\r\nhello\r\n", State::Malformed, 0},
        {"a_size_that_is_not_hex", "g\r\n", State::Malformed, 0},
        {"a_size_with_a_sign", "-5\r\n", State::Malformed, 0},
        {"a_size_past_any_memory", "ffffffffffffffff\r\n", State::Malformed, 0},
        {"data_longer_than_said", "2\r\nabc\r\n0\r\n\r\n", State::Malformed, 0},
        {"a_size_line_without_end", "5" + std::string(5000, ' '), State::Malformed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t end = 0;
        EXPECT_EQ(scanWhole(c.body, end), c.state);
        if (c.state == State::Complete) {
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST(RequestFrame, AChunkedBodyArrivingByteByByteEndsWhereItDoesWhole) {
    const std::string body = "4;a=b\r\nWiki\r\n5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\n"
                             "T: v\r\n\r\nPOST /next";
    ChunkedBody chunks;
    ChunkedBody::State state = ChunkedBody::State::Incomplete;
    std::size_t arrived = 0;
    // The same object is given the whole prefix so far, one byte longer each call, until it stops
    // reporting Incomplete.
    while (state == ChunkedBody::State::Incomplete && arrived < body.size())
        state = chunks.scan(std::string_view(body).substr(0, ++arrived));
    ASSERT_EQ(state, ChunkedBody::State::Complete);
    // The body ends where the next request, "POST /next", begins.
    EXPECT_EQ(chunks.end(), body.find("POST"));
    // Completion comes on exactly the byte that ends the trailers' blank line, no sooner and no
    // later.
    EXPECT_EQ(arrived, chunks.end());
}

} // namespace
