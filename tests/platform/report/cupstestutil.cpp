/*
 * Runs a private cupsd whose two queues print to TCP listeners of this process, so a job printed
 * through Qt comes back as bytes here. The constructor opens both listeners on free local ports,
 * starts the daemon with them and points CUPS_SERVER at its socket; ReceberTrabalho then accepts a
 * queue's connection and reads until the peer closes or the deadline passes. TesteComCups builds
 * one instance per suite and keeps a start error for each test's SetUp to report.
 */
#include "cupstestutil.h"

#include "platform/report/rpfonts.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

namespace {

// An A4 printer that takes PDF and sends it on unchanged, printable 17 points in from
// every edge.
const char* kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZZA4.PPD"
*Manufacturer: "Zarazorede"
*Product: "(Teste A4)"
*ModelName: "Zarazorede Teste A4"
*ShortNickName: "Zarazorede Teste A4"
*NickName: "Zarazorede Teste A4"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-raw 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "17 17 578 825"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

} // namespace

// The listeners must exist first, because their ports go into the queue definitions; only the
// second queue is given the PPD.
CupsDeTeste::CupsDeTeste()
    : crua_(std::make_unique<QTcpServer>()), comMargens_(std::make_unique<QTcpServer>()) {
    crua_->listen(QHostAddress::LocalHost, 0);
    comMargens_->listen(QHostAddress::LocalHost, 0);
    cupsd_ = std::make_unique<cups_teste::CupsdPrivado>(
        QList<cups_teste::FilaTeste>{{QString::fromLatin1(kFilaCrua), crua_->serverPort()},
                                     {QString::fromLatin1(kFilaComMargens),
                                      comMargens_->serverPort(),
                                      false,
                                      {},
                                      {},
                                      QString::fromLatin1(kPpd)}});
    // An empty string means the daemon started; any text is thrown and caught in SetUpTestSuite.
    const QString erro = cupsd_->Iniciar();
    if (!erro.isEmpty())
        throw std::runtime_error(erro.toStdString());
    // Qt reaches CUPS through libcups, which reads the server from the environment.
    qputenv("CUPS_SERVER", QFile::encodeName(cupsd_->Socket()));
}

CupsDeTeste::~CupsDeTeste() = default;

QByteArray CupsDeTeste::ReceberTrabalho(const char* fila) {
    // Any name other than kFilaCrua selects the margins listener.
    QTcpServer& escuta = QByteArray(fila) == kFilaCrua ? *crua_ : *comMargens_;
    QByteArray dados;
    // One 30 s deadline covers both waiting for the connection and reading the job.
    const QDeadlineTimer prazo(30000);
    while (!escuta.hasPendingConnections() && !prazo.hasExpired())
        escuta.waitForNewConnection(100);
    std::unique_ptr<QTcpSocket> s(escuta.nextPendingConnection());
    if (!s)
        return dados;
    // Reading stops when 200 ms pass with no data and the socket is no longer connected; the last
    // readAll picks up bytes that arrived with the close.
    while (!prazo.hasExpired()) {
        if (s->waitForReadyRead(200))
            dados += s->readAll();
        else if (s->state() != QAbstractSocket::ConnectedState)
            break;
    }
    dados += s->readAll();
    return dados;
}

void CupsDeTeste::Comando(const char* programa, const QStringList& argumentos) const {
    cupsd_->Saida(QString::fromLatin1(programa), argumentos);
}

int CupsDeTeste::TrabalhosRecebidos(const char* fila) const {
    const QByteArray lista =
        cupsd_->Saida(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"),
                                                 QStringLiteral("-o"), QString::fromLatin1(fila)});
    // Counts newline characters in the lpstat listing, one per job line.
    return int(lista.count('\n'));
}

CupsDeTeste* TesteComCups::cups = nullptr;
std::string TesteComCups::erro_;

void TesteComCups::SetUpTestSuite() {
    // Fonts are registered before the daemon, even when it then fails to start.
    registerReportFonts();
    try {
        cups = new CupsDeTeste;
    } catch (const std::exception& e) {
        erro_ = e.what();
    }
}

void TesteComCups::SetUp() {
    ASSERT_NE(cups, nullptr) << "the private CUPS did not start: " << erro_;
}

// Deleting a null pointer does nothing, so this also holds when the daemon never started.
void TesteComCups::TearDownTestSuite() {
    delete cups;
    cups = nullptr;
}
