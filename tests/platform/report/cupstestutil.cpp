#include "cupstestutil.h"
#include "tests/common/waituntil.h"

#include "reporttestutil.h"
#include "tests/common/childprocess.h"

#include "platform/report/rpfonts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

namespace {

void Gravar(const QString& nome, const QString& texto) {
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + nome.toStdString());
    f.write(texto.toUtf8());
}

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

CupsDeTeste::CupsDeTeste() {
    // cupsd runs the backend as lp, which must reach the spool files.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    for (const char* sub : {"spool", "cache", "state", "tmp", "log"})
        QDir(dir_.path()).mkdir(QString::fromLatin1(sub));
    const QString raiz = dir_.path();
    Gravar(raiz + QStringLiteral("/cupsd.conf"),
           QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nDefaultAuthType None\n"
                          "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                          "<Policy default>\n <Limit All>\n  Order deny,allow\n </Limit>\n"
                          "</Policy>\n")
               .arg(raiz));
    Gravar(raiz + QStringLiteral("/cups-files.conf"),
           QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                          "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                          "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                          "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nUser lp\n"
                          "Group lp\nSystemGroup root\nSandboxing relaxed\n")
               .arg(raiz));
    Gravar(raiz + QStringLiteral("/a4.ppd"), QString::fromLatin1(kPpd));
    cupsd_ = std::make_unique<QProcess>();
    dieWithTest(*cupsd_);
    cupsd_->start(QStringLiteral("/usr/sbin/cupsd"),
                  {QStringLiteral("-f"), QStringLiteral("-c"), raiz + QStringLiteral("/cupsd.conf"),
                   QStringLiteral("-s"), raiz + QStringLiteral("/cups-files.conf")});
    socket_ = raiz + QStringLiteral("/cups.sock");
    waitUntil([&] { return QFile::exists(socket_); });
    crua_ = std::make_unique<QTcpServer>();
    comMargens_ = std::make_unique<QTcpServer>();
    AdicionarFila(kFilaCrua, *crua_, QString());
    AdicionarFila(kFilaComMargens, *comMargens_, raiz + QStringLiteral("/a4.ppd"));
    // Qt reaches CUPS through libcups, which reads the server from the environment.
    qputenv("CUPS_SERVER", socket_.toLocal8Bit());
}

CupsDeTeste::~CupsDeTeste() {
    cupsd_->terminate();
    cupsd_->waitForFinished(5000);
}

void CupsDeTeste::AdicionarFila(const char* fila, QTcpServer& escuta, const QString& ppd) {
    escuta.listen(QHostAddress::LocalHost, 0);
    QStringList argumentos = {
        QStringLiteral("-h"), socket_,
        QStringLiteral("-p"), QString::fromLatin1(fila),
        QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:%1").arg(escuta.serverPort()),
        QStringLiteral("-E")};
    if (!ppd.isEmpty())
        argumentos << QStringLiteral("-P") << ppd;
    runTool(QStringLiteral("lpadmin"), argumentos);
}

QByteArray CupsDeTeste::ReceberTrabalho(const char* fila) {
    QTcpServer& escuta = QByteArray(fila) == kFilaCrua ? *crua_ : *comMargens_;
    QByteArray dados;
    const QDeadlineTimer prazo(30000);
    while (!escuta.hasPendingConnections() && !prazo.hasExpired())
        escuta.waitForNewConnection(100);
    std::unique_ptr<QTcpSocket> s(escuta.nextPendingConnection());
    if (!s)
        return dados;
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
    runTool(QString::fromLatin1(programa), QStringList{QStringLiteral("-h"), socket_} + argumentos);
}

int CupsDeTeste::TrabalhosRecebidos(const char* fila) const {
    const QByteArray lista =
        runTool(QStringLiteral("lpstat"),
                {QStringLiteral("-h"), socket_, QStringLiteral("-W"), QStringLiteral("all"),
                 QStringLiteral("-o"), QString::fromLatin1(fila)});
    return int(lista.count('\n'));
}

CupsDeTeste* TesteComCups::cups = nullptr;

void TesteComCups::SetUpTestSuite() {
    cups = new CupsDeTeste;
    registerReportFonts();
}

void TesteComCups::TearDownTestSuite() {
    delete cups;
    cups = nullptr;
}
