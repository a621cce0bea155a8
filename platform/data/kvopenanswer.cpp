/*
 * Decodes a streamed open answer as a state machine. feed() appends bytes to text_ and, once
 * enough has arrived since the last stall, run() repeats step() until a step runs out of text.
 * Each step starts at at_ and reads one token or one whole value through the shared JsonReader. It
 * commits at_, state_ and first_ only when it completes, so a step cut short by EJsonIncomplete is
 * retried from its start with more text. startDataset() and endDataset() give each dataset's
 * fields and rows to an OpenResultReader and collect the results in dataset order.
 */
#include "platform/data/kvopenanswer.h"

#include "platform/data/kvdatasetwire.h"

namespace {

// A step that ran out of text is tried again once this much more has come, or the text it
// has doubled: a long value (a large BLOB) is not read again for every small piece.
constexpr qsizetype kRetryAfter = 64 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

OpenAnswerDecoder::OpenAnswerDecoder(const QList<RemoteDataSet*>& dataSets)
    : dataSets_(dataSets), reader_(QByteArrayView()) {}

OpenAnswerDecoder::~OpenAnswerDecoder() = default;

// The position counts the bytes run() already dropped plus the cursor's offset in the remaining
// text, so it is a position in the whole answer.
void OpenAnswerDecoder::fail(const char* what) const {
    throw EJson(QStringLiteral("JSON inválido na posição %1: %2")
                    .arg(consumed_ + (cursor_ - text_.constData()))
                    .arg(QString::fromUtf8(what)));
}

// Running out of text throws EJsonIncomplete rather than failing; step() catches it to wait for
// more bytes.
char OpenAnswerDecoder::nextChar() {
    const char* end = text_.constData() + text_.size();
    while (cursor_ < end && isBlank(*cursor_))
        ++cursor_;
    if (cursor_ >= end)
        throw EJsonIncomplete(QString());
    return *cursor_;
}

void OpenAnswerDecoder::take(char c) {
    if (nextChar() != c) {
        // The expected character is written into the message, e.g. take(':') reports "esperado
        // ':'".
        const char what[] = {'e', 's', 'p', 'e', 'r', 'a', 'd', 'o', ' ', '\'', c, '\'', '\0'};
        fail(what);
    }
    ++cursor_;
}

JsonReader& OpenAnswerDecoder::unit() {
    reader_.reset(QByteArrayView(cursor_, text_.constData() + text_.size()), true);
    return reader_;
}

void OpenAnswerDecoder::endUnit() {
    // The reader's offset is relative to the cursor that unit() gave it, so it is added to the
    // cursor, not to the start of text_.
    cursor_ += reader_.offset();
}

QByteArray OpenAnswerDecoder::readMemberName(bool first) {
    if (!first)
        take(',');
    // A name must start with a quote; any other character fails here, before the reader is used.
    if (nextChar() != '"')
        fail("nome de membro esperado");
    const QByteArray name = unit().readUtf8();
    endUnit();
    take(':');
    return name;
}

void OpenAnswerDecoder::startDataset() {
    // An answer with more datasets than were asked for fails. The next dataset's index is the
    // number of results already collected.
    if (results_.size() >= size_t(dataSets_.size()))
        fail("conjuntos de dados demais");
    current_ = std::make_unique<OpenResultReader>(*dataSets_[qsizetype(results_.size())]);
}

void OpenAnswerDecoder::endDataset() {
    results_.push_back(current_->take());
    current_.reset();
}

// Changes go to local copies of the state and the first flag. These are committed, with at_, only
// after the step has read everything it needs, so a step that stops early leaves everything as it
// was.
bool OpenAnswerDecoder::step() {
    cursor_ = text_.constData() + at_;
    State next = state_;
    bool first = first_;
    try {
        switch (state_) {
        case State::Start:
            take('{');
            next = State::RootMember;
            first = true;
            break;
        case State::RootMember: {
            if (nextChar() == '}') {
                ++cursor_;
                next = State::Done;
                break;
            }
            const QByteArray name = readMemberName(first);
            first = false;
            // Members other than "datasets" and "error" are skipped whole, and reading then
            // returns to the answer's members.
            if (name == "datasets") {
                next = State::DatasetsStart;
            } else if (name == "error") {
                next = State::Error;
            } else {
                next = State::Skip;
                afterSkip_ = State::RootMember;
            }
            break;
        }
        case State::DatasetsStart:
            take('[');
            next = State::Dataset;
            first = true;
            break;
        case State::Dataset:
            if (nextChar() == ']') {
                ++cursor_;
                next = State::RootMember;
                first = false;
                break;
            }
            if (!first)
                take(',');
            take('{');
            startDataset();
            next = State::DatasetMember;
            first = true;
            break;
        case State::DatasetMember: {
            // A dataset's closing brace stores its result. first stays false, so the next dataset
            // must follow a comma.
            if (nextChar() == '}') {
                ++cursor_;
                endDataset();
                next = State::Dataset;
                first = false;
                break;
            }
            const QByteArray name = readMemberName(first);
            first = false;
            if (name == "fields") {
                next = State::Fields;
            } else if (name == "rows") {
                next = State::RowsStart;
            } else {
                next = State::Skip;
                afterSkip_ = State::DatasetMember;
            }
            break;
        }
        case State::Fields:
            current_->readFields(unit());
            endUnit();
            next = State::DatasetMember;
            first = false;
            break;
        case State::RowsStart:
            take('[');
            next = State::Row;
            first = true;
            break;
        case State::Row:
            if (nextChar() == ']') {
                ++cursor_;
                next = State::DatasetMember;
                first = false;
                break;
            }
            if (!first)
                take(',');
            // A row is read whole. If its text is cut short, the whole row is read again later,
            // and the state stays Row for the next one.
            current_->readRow(unit());
            endUnit();
            first = false;
            break;
        case State::Error:
            error_ = unit().readString();
            endUnit();
            errorSeen_ = true;
            next = State::RootMember;
            first = false;
            break;
        case State::Skip:
            unit().skipValue();
            endUnit();
            next = afterSkip_;
            first = false;
            break;
        case State::Done:
            break;
        }
    } catch (const EJsonIncomplete&) {
        return false;
    }
    at_ = cursor_ - text_.constData();
    state_ = next;
    first_ = first;
    return true;
}

void OpenAnswerDecoder::run() {
    while (state_ != State::Done && step()) {
    }
    // What was read goes; what is left is the start of one value.
    consumed_ += at_;
    text_.remove(0, at_);
    at_ = 0;
    // After a stall with 64 KB or more waiting, the next try waits until the text has doubled. For
    // example, 100 KB pending waits for 200 KB. Under 64 KB, retryFrom_ is 0, so every feed tries
    // again.
    retryFrom_ = text_.size() >= kRetryAfter ? text_.size() * 2 : 0;
}

void OpenAnswerDecoder::feed(const char* data, qsizetype size) {
    text_.append(data, size);
    if (text_.size() >= retryFrom_)
        run();
    // Once the answer is done, the rest of this piece and every later piece must be blanks, which
    // are then dropped. A failure reports the start of this text.
    if (state_ == State::Done) {
        // Only blanks may follow the answer.
        cursor_ = text_.constData();
        for (char c : text_)
            if (!isBlank(c))
                fail("texto após o fim");
        text_.clear();
    }
}

void OpenAnswerDecoder::finish() {
    // finish() runs whatever retryFrom_ holds, so a stalled tail gets one last try with all the
    // text.
    run();
    // The cursor is put at the end, so a failure reports the end of the received text.
    cursor_ = text_.constData() + text_.size();
    if (state_ != State::Done)
        fail("resposta incompleta");
    if (!errorSeen_)
        fail("resposta sem o membro \"error\"");
}

std::vector<RemoteDataSet::OpenResult> OpenAnswerDecoder::takeResults() {
    return std::move(results_);
}
