#pragma once
// What the bytes of a request received so far tell about its framing: where its head ends, how
// long its body is, and whether that body, sent in chunks, has come whole. The connections'
// thread reads every request's head and body with these before a worker takes it.
#include <cstddef>
#include <string>
#include <string_view>

struct RequestFrame {
    std::size_t headBytes = 0;     // through the blank line; 0 while the head is incomplete
    std::size_t contentLength = 0; // when given exactly once as a number
    bool lengthGiven = false;
    bool lengthInvalid = false;   // a Content-Length that is not a plain number (e.g. -1)
    bool chunked = false;         // Transfer-Encoding ends with "chunked"
    bool ambiguous = false;       // two lengths, or a length and chunks (the HTTP layer refuses)
    bool nul = false;             // a NUL byte in the head
    std::string authorization;    // the Authorization header's value, when given
    bool expectsContinue = false; // the client waits for "100 Continue" before its body
};

// Reads the framing from the bytes of a request (head, perhaps followed by more); the search
// for the blank line starts at `from`, for callers that look again as bytes come in.
RequestFrame ScanRequestHead(std::string_view bytes, std::size_t from = 0);

// Follows a chunked body as its bytes come in, without keeping them: where it ends, or that
// it is malformed. Trailer fields after the last chunk are allowed.
class ChunkedBody {
public:
    enum class State { Incomplete, Complete, Malformed };

    // `body` holds the body's bytes from its start, more of them at each call.
    State scan(std::string_view body);
    // The body's length on the wire, once Complete.
    std::size_t end() const { return end_; }

private:
    enum class Part { Size, Data, DataEnd, Trailer };

    Part part_ = Part::Size;
    std::size_t at_ = 0;        // what is read up to here
    std::size_t remaining_ = 0; // of the current chunk's data
    std::size_t end_ = 0;
};
