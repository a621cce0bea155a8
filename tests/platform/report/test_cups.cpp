// The printer object against a real CUPS: a private cupsd with a queue whose device is a
// loopback socket this test listens on, so the printed job comes back as bytes to read.
#include "reporttestutil.h"
#include "tests/common/childprocess.h"

#include "platform/report/rpfonts.h"
#include "platform/report/rpprinter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

const char* kQueue = "zz-relatorios";

class CupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir(QStringLiteral("/tmp/zzcups-XXXXXX"));
        // cupsd runs the backend as lp, which must reach the spool files.
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        for (const char* sub : {"spool", "cache", "state", "tmp", "log"})
            QDir(dir->path()).mkdir(QString::fromLatin1(sub));
        const QString root = dir->path();
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nDefaultAuthType None\n"
                                 "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                                 "<Policy default>\n <Limit All>\n  Order deny,allow\n </Limit>\n"
                                 "</Policy>\n")
                      .arg(root));
        writeFile(root + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                                 "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                 "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nUser lp\n"
                                 "Group lp\nSystemGroup root\nSandboxing relaxed\n")
                      .arg(root));
        cupsd = new QProcess;
        dieWithTest(*cupsd);
        cupsd->start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"),
                      root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                      root + QStringLiteral("/cups-files.conf")});
        socketPath = root + QStringLiteral("/cups.sock");
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(socketPath) && !deadline.hasExpired())
            QThread::msleep(20);
        listener = new QTcpServer;
        listener->listen(QHostAddress::LocalHost, 0);
        runTool(QStringLiteral("lpadmin"),
                {QStringLiteral("-h"), socketPath, QStringLiteral("-p"),
                 QString::fromLatin1(kQueue), QStringLiteral("-v"),
                 QStringLiteral("socket://127.0.0.1:%1").arg(listener->serverPort()),
                 QStringLiteral("-E")});
        // Qt reaches CUPS through libcups, which reads the server from the environment.
        qputenv("CUPS_SERVER", socketPath.toLocal8Bit());
        registerReportFonts();
    }

    static void TearDownTestSuite() {
        if (cupsd) {
            cupsd->terminate();
            cupsd->waitForFinished(5000);
        }
        delete cupsd;
        delete listener;
        delete dir;
    }

    static void writeFile(const QString& name, const QString& text) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // The bytes of the next job the queue sends to its device.
    static QByteArray receiveJob() {
        QByteArray data;
        const QDeadlineTimer deadline(30000);
        while (!listener->hasPendingConnections() && !deadline.hasExpired())
            listener->waitForNewConnection(100);
        QTcpSocket* s = listener->nextPendingConnection();
        if (!s)
            return data;
        while (!deadline.hasExpired()) {
            if (s->waitForReadyRead(200))
                data += s->readAll();
            else if (s->state() != QAbstractSocket::ConnectedState)
                break;
        }
        data += s->readAll();
        delete s;
        return data;
    }

    static QTemporaryDir* dir;
    static QProcess* cupsd;
    static QTcpServer* listener;
    static QString socketPath;
};

QTemporaryDir* CupsTest::dir = nullptr;
QProcess* CupsTest::cupsd = nullptr;
QTcpServer* CupsTest::listener = nullptr;
QString CupsTest::socketPath;

} // namespace

TEST_F(CupsTest, SelectsTheQueueByNameAndPrintsTheJobToIt) {
    ASSERT_TRUE(ReportPrinter::printerNames().contains(QString::fromLatin1(kQueue)))
        << ReportPrinter::printerNames().join(QLatin1Char(',')).toStdString();
    ReportPrinter& printer = reportPrinter();
    printer.setPrinterName(QString::fromLatin1(kQueue));
    EXPECT_EQ(printer.printerName(), QString::fromLatin1(kQueue));
    EXPECT_FALSE(printer.duplexSupported()); // a raw queue offers no duplex
    printer.setCopies(1);

    Report r;
    r.title = QStringLiteral("Pedido 77");
    r.setRecordEvent([](int recNo, bool& eof) { eof = recNo > 2; });
    auto* band = r.addBand(BandType::Detail, QStringLiteral("b"), 700);
    auto* l = band->add<ReportSystemInfo>(QStringLiteral("p"), QRectF(0, 0, 300, 16));
    l->info = ReportSystemInfo::Info::PageOfLast;
    l->text = QStringLiteral("Impresso fl. ");
    ASSERT_TRUE(r.print());

    const QByteArray job = receiveJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(64).toStdString();
    QTemporaryDir out;
    QFile f(out.filePath(QStringLiteral("job.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(job);
    f.close();
    const QList<PdfWord> words = pdfWords(f.fileName());
    EXPECT_EQ(pdfPageCount(f.fileName()), 2);
    EXPECT_EQ(pageText(words, 2), QStringLiteral("Impresso fl. 2/2"));
}
