#include "platform/data/kvremoteconnection.h"

#include "platform/data/kvdatasetwire.h"
#include "platform/data/kvopenanswer.h"
#include "platform/data/kvremotewait.h"
#include "platform/net/kvhttp.h"
#include "platform/net/kvnetfailure.h"

namespace {

// How much of an answer is kept to read an error status's text.
constexpr qsizetype kErrorAnswerKept = 64 * 1024;

// The answer's "error" member, or empty; `rest` reads the other members it wants (returning
// true) and leaves the others to be skipped.
QString readError(JsonReader& in, const std::function<bool(const QByteArray&, JsonReader&)>& rest) {
    QString error;
    in.readObject([&](const QByteArray& key) {
        if (key == "error") {
            error = in.readString();
            return true;
        }
        return rest && rest(key, in);
    });
    return error;
}

// One output parameter of an event answer, stored into its Out or InOut parameter.
void readEventOutput(JsonReader& r, EventParams& params) {
    QString name;
    WireType type = WireType::String;
    QByteArrayView raw = "null";
    r.readObject([&](const QByteArray& k) {
        if (k == "name")
            name = r.readString();
        else if (k == "type")
            WireTypeFromName(r.readUtf8(), type);
        else if (k == "value")
            raw = r.readRaw();
        else
            return false;
        return true;
    });
    EventParam* p = params.find(name);
    if (p && p->direction != EventParam::Direction::In) {
        JsonReader value(raw);
        p->value = DataSetWire::readValue(value, type);
    }
}

} // namespace

const QString& RemoteLoginRefusedText() {
    static const QString text = QStringLiteral("Usuário ou senha do servidor inválidos");
    return text;
}

bool IsRemoteLoginRefused(const QString& errorText) {
    return errorText.contains(RemoteLoginRefusedText());
}

// ---- event parameters ----

QString ReadEventAnswer(QByteArrayView answer, EventParams& params) {
    JsonReader in(answer);
    return readError(in, [&](const QByteArray& key, JsonReader& r) {
        if (key != "params")
            return false;
        r.readArray([&] { readEventOutput(r, params); });
        return true;
    });
}

EventParam& EventParams::add(const QString& name, EventParam::Direction direction, FieldType type) {
    items_.append({name, direction, type, QVariant()});
    return items_.last();
}

EventParam* EventParams::find(const QString& name) {
    for (EventParam& p : items_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

EventParam& EventParams::byName(const QString& name) {
    EventParam* p = find(name);
    if (!p)
        throw EDatabase(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    return *p;
}

// ---- connection ----

void RemoteConnection::markDisconnected() {
    connected_ = false;
    if (statusHandler_)
        statusHandler_(QStringLiteral("Desconectado"));
}

void RemoteConnection::setConnected(bool connected) {
    if (connected == connected_)
        return;
    connected_ = connected;
    if (statusHandler_)
        statusHandler_(connected ? QStringLiteral("Conectado") : QStringLiteral("Desconectado"));
}

HttpResponse RemoteConnection::post(const QString& operation, const QByteArray& body, int timeoutMs,
                                    std::function<bool(const char*, qsizetype)> onData) {
    HttpRequest req;
    req.method = "POST";
    const QString host = host_.contains(u':') ? u'[' + host_ + u']' : host_;
    req.url = QStringLiteral("http://%1:%2%3/%4")
                  .arg(host)
                  .arg(port_)
                  .arg(QString::fromLatin1(kPoolerPath), operation);
    req.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    req.body = body;
    req.userName = login_;
    req.password = password_;
    req.compressBody = compression_;
    req.acceptGzip = compression_;
    req.timeoutMs = timeoutMs;
    req.connectTimeoutMs =
        std::min(connectTimeoutMs_, timeoutMs > 0 ? timeoutMs : connectTimeoutMs_);
    req.onData = std::move(onData);
    if (!connected_ && statusHandler_)
        statusHandler_(QStringLiteral("Conectando em %1:%2").arg(host_).arg(port_));
    HttpResponse res;
    try {
        res = ExecuteRemoteRequest(std::move(req));
    } catch (const ERemoteGivenUp&) {
        // Whether the server is there is not known: the status bar says so.
        markDisconnected();
        throw;
    } catch (const EHttp& e) {
        markDisconnected();
        // The word "Socket" marks a transport failure for the application; it goes with the
        // technical text, after the advice the user reads first.
        throw ERemote(netFailureText(e.advice(), QStringLiteral("Socket Error: ") + e.technical()));
    }
    setConnected(true);
    return res;
}

void RemoteConnection::throwHttpError(int status, const QByteArray& body) const {
    // A wrong login is the settings' fault, not the network's: one text the program knows.
    if (status == 401)
        throw ERemote(RemoteLoginRefusedText(), status);
    // Error answers carry their text in "error" when the server could write one.
    QString text;
    try {
        JsonReader in(body);
        text = readError(in, nullptr);
    } catch (const EJson&) {
    }
    if (text.isEmpty())
        text = QStringLiteral("Erro HTTP %1 do servidor %2:%3").arg(status).arg(host_).arg(port_);
    throw ERemote(text, status);
}

QByteArray RemoteConnection::call(const QString& operation, const QByteArray& body, int timeoutMs) {
    HttpResponse res = post(operation, body, timeoutMs, {});
    if (res.status != 200)
        throwHttpError(res.status, res.body);
    return std::move(res.body);
}

std::vector<RemoteDataSet::OpenResult>
RemoteConnection::fetchAll(const QList<RemoteDataSet*>& dataSets) {
    JsonWriter out;
    out.beginObject();
    out.key("welcome");
    out.string(welcome_);
    out.key("datasets");
    out.beginArray();
    for (const RemoteDataSet* ds : dataSets)
        DataSetWire::writeOpenRequest(out, *ds);
    out.endArray();
    out.endObject();

    // The rows are read as they arrive. An error answer is small: its start is kept to read
    // its text once the status is known.
    OpenAnswerDecoder decoder(dataSets);
    std::exception_ptr decodeFailure;
    QByteArray start;
    const HttpResponse res =
        post(QString::fromLatin1(kOpenOperation), out.take(), requestTimeoutMs_,
             [&](const char* data, qsizetype size) {
                 if (start.size() < kErrorAnswerKept)
                     start.append(data, std::min(size, kErrorAnswerKept - start.size()));
                 if (!decodeFailure) {
                     try {
                         decoder.feed(data, size);
                     } catch (...) {
                         decodeFailure = std::current_exception();
                     }
                 }
                 return true;
             });
    if (res.status != 200)
        throwHttpError(res.status, start);
    try {
        if (decodeFailure)
            std::rethrow_exception(decodeFailure);
        decoder.finish();
    } catch (const EJson& e) {
        throw ERemote(QStringLiteral("Resposta inválida do servidor: ") + e.message());
    }
    if (!decoder.error().isEmpty())
        throw ERemote(decoder.error());
    std::vector<RemoteDataSet::OpenResult> results = decoder.takeResults();
    if (results.size() != size_t(dataSets.size()))
        throw ERemote(QStringLiteral("Resposta inválida do servidor: faltam conjuntos de dados"));
    return results;
}

RemoteDataSet::OpenResult RemoteConnection::fetch(const RemoteDataSet& dataSet) {
    auto results = fetchAll({const_cast<RemoteDataSet*>(&dataSet)});
    return std::move(results.front());
}

BatchOpenResult RemoteConnection::openDataSets(const QList<RemoteDataSet*>& dataSets) {
    // Fetched before anything is closed: a call the user gives up leaves every dataset as it
    // was (ERemoteGivenUp goes to the caller); a failed one leaves them closed.
    std::vector<RemoteDataSet::OpenResult> results;
    try {
        results = fetchAll(dataSets);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        for (RemoteDataSet* ds : dataSets)
            ds->close();
        return {true, e.message()};
    }
    for (RemoteDataSet* ds : dataSets)
        ds->close();
    for (qsizetype i = 0; i < dataSets.size(); ++i)
        DataSetWire::install(*dataSets[i], std::move(results[size_t(i)]));
    for (RemoteDataSet* ds : dataSets)
        DataSetWire::finishOpen(*ds);
    return {};
}

QString RemoteConnection::applyUpdates(RemoteDataSet& dataSet) {
    try {
        JsonWriter out;
        out.beginObject();
        out.key("welcome");
        out.string(welcome_);
        const bool anything = DataSetWire::writeApplyMembers(out, dataSet);
        out.endObject();
        if (anything) {
            const QByteArray request = DataSetWire::withApplyId(dataSet, out.take());
            // The reader only views the text: keep the answer alive while it reads.
            const QByteArray answer =
                call(QString::fromLatin1(kApplyOperation), request, requestTimeoutMs_);
            JsonReader in(answer);
            const QString error = readError(in, nullptr);
            if (!error.isEmpty())
                return error;
        }
        DataSetWire::commitUpdates(dataSet);
        return {};
    } catch (const EJson& e) {
        return QStringLiteral("Resposta inválida do servidor: ") + e.message();
    } catch (const EAbort&) {
        // Given up or skipped: no error to report, the caller's action ends.
        throw;
    } catch (const Exception& e) {
        return e.message();
    }
}

QString RemoteConnection::sendEvent(const QString& name, EventParams& params) {
    try {
        JsonWriter out;
        out.beginObject();
        out.key("params");
        out.beginArray();
        for (int i = 0; i < params.count(); ++i) {
            const EventParam& p = params[i];
            if (p.direction == EventParam::Direction::Out)
                continue;
            out.beginObject();
            out.key("name");
            out.string(p.name);
            out.key("type");
            out.string(WireTypeName(DataSetWire::wireType(p.type)));
            out.key("value");
            DataSetWire::writeValue(out, p.type, p.value);
            out.endObject();
        }
        out.endArray();
        out.endObject();
        const QByteArray answer =
            call(QString::fromLatin1(kEventOperationPrefix) + name, out.take(), eventTimeoutMs_);
        return ReadEventAnswer(answer, params);
    } catch (const EJson& e) {
        return QStringLiteral("Resposta inválida do servidor: ") + e.message();
    } catch (const EAbort&) {
        // Given up or skipped: no error to report, the caller's action ends.
        throw;
    } catch (const Exception& e) {
        return e.message();
    }
}
