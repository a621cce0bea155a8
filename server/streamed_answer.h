#pragma once
// The answer of a long open, made as its client takes it: the rows come from the open a piece
// at a time, go out in HTTP chunks, gzipped for a client that accepts it as one gzip stream over
// all the chunks. A part is made from at most some tens of KB of the answer, however large one
// row of it is, so what waits to go out stays small. An answer that cannot be finished is cut
// short, never ended (the client must not take it for a whole one).
#include <QByteArray>

#include <memory>
#include <string>

#include "server/gzip_stream.h"
#include "server/http_connections.h"

class OpenStream;

class StreamedAnswer final : public AnswerSource {
public:
    // `first` is the answer's first piece, already taken from the stream; gzipLevel 0 sends it
    // plain.
    StreamedAnswer(std::shared_ptr<OpenStream> stream, QByteArray first, int gzipLevel);

    std::string head(bool keepAlive) const override;
    void produce(std::string& out) override;
    bool finished() const override { return finished_; }

private:
    // One HTTP chunk of these bytes (none for none: an empty chunk would end the answer).
    static void appendChunk(std::string& out, const char* data, std::size_t size);
    void finish(std::string& out);

    std::shared_ptr<OpenStream> stream_;
    QByteArray piece_; // of the answer's JSON, sent up to offset_
    qsizetype offset_ = 0;
    std::unique_ptr<GzipStream> gzip_;
    std::string compressed_; // what gzip made of the last part
    bool finished_ = false;
};
