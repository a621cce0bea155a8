/*
 * Reads HTTP/1.1 framing from raw request bytes without copying the body. ScanRequestHead finds
 * the end of the head and picks out the few headers that decide how the body is framed, leaving
 * conflicts between them for the HTTP layer to judge. ChunkedBody follows a chunked body across
 * calls while keeping only its position, so each call must pass the bytes from the body's start.
 * Both refuse a line that grows past a fixed limit instead of buffering it.
 */
#include "server/request_frame.h"

#include "platform/data/protocol/kvjson.h"

#include <cctype>

namespace {

// A chunk-size line, with its extensions, or a trailer field longer than this is refused.
constexpr std::size_t kMaxChunkLine = 4096;
// A chunk size of more hex digits would not fit a size_t.
constexpr std::size_t kMaxSizeDigits = 15;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Compares without regard to case; `lower` is written in lower case.
bool sameWord(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i])
            return false;
    return true;
}

// Whether the last of a Transfer-Encoding's codings is "chunked".
bool endsChunked(std::string_view value) {
    // Only the text after the last comma counts: "gzip, chunked" is chunked, "chunked, gzip" is
    // not.
    const std::size_t comma = value.rfind(',');
    return sameWord(trimmed(comma == std::string_view::npos ? value : value.substr(comma + 1)),
                    "chunked");
}

// A Content-Length value; false when it is not a plain number.
bool readLength(std::string_view value, std::size_t& n) {
    n = 0;
    // At most 18 digits keeps n below 10^18, so n * 10 cannot wrap a 64-bit size_t; an empty value
    // or a sign such as "-1" is refused.
    if (value.empty() || value.size() > 18)
        return false;
    for (char ch : value) {
        if (ch < '0' || ch > '9')
            return false;
        n = n * 10 + std::size_t(ch - '0');
    }
    return true;
}

// The size of a chunk-size line (hex digits, then blanks or extensions after ';'); false when
// it is not one.
bool readChunkSize(std::string_view line, std::size_t& size) {
    std::size_t digits = 0;
    size = 0;
    for (; digits < line.size() && HexValue(line[digits]) >= 0; ++digits) {
        // A sixteenth hex digit is refused before it is added. E.g. "1a;name=x" gives 26 with an
        // extension, while "1a x" is refused.
        if (digits >= kMaxSizeDigits)
            return false;
        size = size * 16 + std::size_t(HexValue(line[digits]));
    }
    if (digits == 0)
        return false;
    const std::string_view rest = trimmed(line.substr(digits));
    return rest.empty() || rest.front() == ';';
}

} // namespace

RequestFrame ScanRequestHead(std::string_view bytes, std::size_t from) {
    RequestFrame frame;
    // Starting 3 bytes back catches a blank line whose first bytes came in an earlier call, e.g.
    // "\r\n\r" already seen and "\n" just arrived.
    const std::size_t end = bytes.find("\r\n\r\n", from >= 3 ? from - 3 : 0);
    if (end == std::string_view::npos)
        return frame;
    frame.headBytes = end + 4;
    // head keeps the last header's CRLF, so every header line lies between two CRLFs; the first
    // CRLF ends the request line, which is skipped.
    const std::string_view head = bytes.substr(0, end + 2);
    frame.nul = head.find('\0') != std::string_view::npos;
    int lengths = 0;
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
        const std::size_t next = head.find("\r\n", at + 2);
        if (next == std::string_view::npos)
            break;
        const std::string_view line = head.substr(at + 2, next - at - 2);
        at = next;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameWord(name, "expect") && sameWord(value, "100-continue"))
            frame.expectsContinue = true;
        else if (sameWord(name, "authorization"))
            frame.authorization = value;
        else if (sameWord(name, "transfer-encoding"))
            frame.chunked = endsChunked(value);
        if (!sameWord(name, "content-length"))
            continue;
        // Each Content-Length is counted; lengthGiven follows the last one read, and any malformed
        // one sets lengthInvalid for good.
        ++lengths;
        const bool number = readLength(value, frame.contentLength);
        frame.lengthGiven = number;
        frame.lengthInvalid = frame.lengthInvalid || !number;
    }
    // A repeated length is the HTTP layer's to refuse, not this scan's to choose from.
    frame.ambiguous = lengths > 1 || (lengths == 1 && frame.chunked);
    // With no length or several, contentLength is not to be used even if one of them parsed.
    if (lengths != 1)
        frame.lengthGiven = false;
    return frame;
}

ChunkedBody::State ChunkedBody::scan(std::string_view body) {
    for (;;) {
        switch (part_) {
        case Part::Size:
        case Part::Trailer: {
            // at_ persists across calls, so a line is searched from where the last call stopped.
            const std::size_t lineEnd = body.find("\r\n", at_);
            if (lineEnd == std::string_view::npos)
                return body.size() - at_ > kMaxChunkLine ? State::Malformed : State::Incomplete;
            const std::string_view line = body.substr(at_, lineEnd - at_);
            if (line.size() > kMaxChunkLine)
                return State::Malformed;
            at_ = lineEnd + 2;
            if (part_ == Part::Trailer) {
                // An empty line after the last chunk ends the body, and end_ is then its whole
                // length on the wire, trailers included; other trailer lines are skipped unread.
                if (line.empty()) {
                    end_ = at_;
                    return State::Complete;
                }
                continue;
            }
            if (!readChunkSize(line, remaining_))
                return State::Malformed;
            // A zero-size chunk is the last one; what follows is the trailer.
            part_ = remaining_ == 0 ? Part::Trailer : Part::Data;
            continue;
        }
        case Part::Data: {
            // Takes what has arrived of the chunk's data; e.g. 10 remaining with 4 new bytes
            // leaves 6 and waits for more.
            const std::size_t taken = std::min(remaining_, body.size() - at_);
            at_ += taken;
            remaining_ -= taken;
            if (remaining_ > 0)
                return State::Incomplete;
            part_ = Part::DataEnd;
            continue;
        }
        case Part::DataEnd:
            if (body.size() - at_ < 2)
                return State::Incomplete;
            // Each chunk's data must be followed by exactly CRLF.
            if (body.substr(at_, 2) != "\r\n")
                return State::Malformed;
            at_ += 2;
            part_ = Part::Size;
            continue;
        }
    }
}
