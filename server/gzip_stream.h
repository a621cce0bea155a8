#pragma once
// A gzip stream (RFC 1952) written as its input comes: what deflate makes of each piece goes
// out at once, so an answer is compressed without ever being held whole.
#include <functional>
#include <memory>

class GzipStream {
public:
    // Where the compressed bytes go; false when they can go nowhere (the client left).
    using Output = std::function<bool(const char* data, std::size_t size)>;

    // level 1 (fastest) to 9 (smallest). Throws Exception when zlib cannot start.
    GzipStream(int level, Output output);
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // False once the output refused bytes.
    bool write(const char* data, std::size_t size);
    // Ends the stream (the rest of the compressed data and the gzip trailer).
    bool finish();

private:
    bool deflateAll(int flush);

    struct State;
    std::unique_ptr<State> state_;
    Output output_;
};
