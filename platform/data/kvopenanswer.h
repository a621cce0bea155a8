#pragma once
// Reads the answer of an open as its bytes arrive, so neither the answer's text nor a tree of
// it is ever held whole: each row is packed into its record as soon as it is complete, and
// only the piece of text that does not yet make a whole row waits for the next bytes.
//
// The answer is {"datasets": [{"fields": [...], "rows": [[...], ...]}, ...], "error": "..."}
// with its members in any order (docs/remote-protocol.md). A server that fails after sending
// rows ends the answer with its error; an answer that stops early, or lacks its "error"
// member, is incomplete and finish() refuses it.
//
//   OpenAnswerDecoder decoder(dataSets);
//   ... decoder.feed(bytes, n) for each piece (EJson: not the protocol's answer) ...
//   decoder.finish();                       // EJson when the answer stopped early
//   if (!decoder.error().isEmpty()) ...     // the server's failure
//   auto results = decoder.takeResults();   // one per dataset, in order
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "platform/data/kvremotedataset.h"
#include "platform/data/protocol/kvjson.h"

class OpenResultReader;

class OpenAnswerDecoder {
public:
    explicit OpenAnswerDecoder(const QList<RemoteDataSet*>& dataSets);
    ~OpenAnswerDecoder();
    OpenAnswerDecoder(const OpenAnswerDecoder&) = delete;
    OpenAnswerDecoder& operator=(const OpenAnswerDecoder&) = delete;

    void feed(const char* data, qsizetype size);
    void finish();

    // The answer's "error" member: empty when every dataset opened.
    const QString& error() const { return error_; }
    // What each dataset's part of the answer brought, in the order of the datasets.
    std::vector<RemoteDataSet::OpenResult> takeResults();

private:
    enum class State {
        Start,         // before the answer's "{"
        RootMember,    // a member of the answer, or its end
        DatasetsStart, // before the "datasets" array's "["
        Dataset,       // a dataset, or the end of the array
        DatasetMember, // a member of a dataset, or its end
        Fields,        // the "fields" array
        RowsStart,     // before the "rows" array's "["
        Row,           // a row, or the end of the array
        Error,         // the "error" text
        Skip,          // a member no one reads
        Done,
    };

    // Reads one step from the text at the cursor; false when the text ends inside it.
    bool step();
    // Takes every step the text holds, then drops the text read.
    void run();
    // The next character after blanks (EJsonIncomplete at the end of the text).
    char nextChar();
    void take(char c);
    // The reader, on the text from the cursor on; endUnit() moves the cursor past what it read.
    JsonReader& unit();
    void endUnit();
    // The member name and colon that follow a separator (unless first).
    QByteArray readMemberName(bool first);
    void startDataset();
    void endDataset();
    [[noreturn]] void fail(const char* what) const;

    QList<RemoteDataSet*> dataSets_;
    QByteArray text_; // received, not yet read
    qsizetype at_ = 0;
    qsizetype consumed_ = 0;       // read and dropped before text_
    const char* cursor_ = nullptr; // within text_ during a step
    qsizetype retryFrom_ = 0;      // a step that ran out of text waits for this much
    JsonReader reader_;
    State state_ = State::Start;
    State afterSkip_ = State::RootMember;
    bool first_ = true; // the next member or element is the first of its object or array
    bool errorSeen_ = false;
    QString error_;
    std::unique_ptr<OpenResultReader> current_;
    std::vector<RemoteDataSet::OpenResult> results_;
};
