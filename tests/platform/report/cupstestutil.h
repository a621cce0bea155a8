#pragma once
// A private CUPS for the printing tests: a cupsd with its own configuration folder and
// queues whose device is a loopback socket the test listens on, so a printed job comes back
// as bytes to read. One queue is raw; the other has a PPD with an A4 page whose printable
// area leaves 6 mm on every side, and passes the job on unchanged, as a PDF printer does.
#include "tests/common/cupsprivado.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QTcpServer;

class CupsDeTeste {
public:
    static constexpr const char* kFilaCrua = "zz-relatorios";
    static constexpr const char* kFilaComMargens = "zz-a4-margens";
    // The unprintable edge of the queue with margins, in millimetres (17 points).
    static constexpr double kMargemMm = 17 * 25.4 / 72;

    // Starts cupsd with the queues; Qt's printing reaches it through CUPS_SERVER, set here
    // before any printer is looked at. Throws when the daemon does not start.
    CupsDeTeste();
    ~CupsDeTeste();
    CupsDeTeste(const CupsDeTeste&) = delete;
    CupsDeTeste& operator=(const CupsDeTeste&) = delete;

    // The bytes of the next job a queue sends to its device (empty after 30 s without one).
    QByteArray ReceberTrabalho(const char* fila);
    // Runs a CUPS command (cupsreject, cupsaccept, cupsdisable, cupsenable) against this
    // daemon with the arguments; throws when it fails.
    void Comando(const char* programa, const QStringList& argumentos) const;
    // How many jobs the queue was ever given (completed ones included).
    int TrabalhosRecebidos(const char* fila) const;

private:
    std::unique_ptr<QTcpServer> crua_;
    std::unique_ptr<QTcpServer> comMargens_;
    std::unique_ptr<cups_teste::CupsdPrivado> cupsd_;
};

// A test suite whose tests share one private CUPS, started before the first of them (with
// the report fonts registered) and stopped after the last. When it does not start, each test
// fails with the reason.
class TesteComCups : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static CupsDeTeste* cups;

private:
    static std::string erro_;
};
