// Vendor-library hooks against a library of our own (device_hook_vendor_lib.cpp) put beside
// the program under the vendors' names: a real dlopen and real calls, recorded by the library.
#include "posprinter/ports/kvdevice.h"
#include "posprinter/ports/kvdevice_hook_vendor.h"
#include "posprinter/ports/kvdevice_hook_vendor_marcas.h"
#include "posprinter/util/kvutil_pasta.h"
#include "tests/posprinter/device_pares.h"
#include "tests/posprinter/test_qtprint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using device_teste::MensagemDoErro;

namespace {

// The file names the vendor hooks look for in the program folder. Instalar copies the test library
// there under these names.
const QString kElgin = QStringLiteral("libHprtPrinter.so");
const QString kEpson = QStringLiteral("libInterfaceEpsonNF.so");

// The switches the test library reads to fail or to supply answers. SetUp clears them all, so a
// value left by another test or case cannot change the next one.
const char* const kVariaveis[] = {
    "ZZ_HOOK_CREATOR",          "ZZ_HOOK_PORTOPEN",    "ZZ_HOOK_PORTCLOSE",  "ZZ_HOOK_LEITURA",
    "ZZ_HOOK_LEITURA_CONTAGEM", "ZZ_HOOK_INICIAPORTA", "ZZ_HOOK_FECHAPORTA", "ZZ_HOOK_COMANDOTX",
    "ZZ_HOOK_STATUS",           "ZZ_HOOK_GAVETA",      "ZZ_HOOK_SLIP",       "ZZ_HOOK_MODELO",
    "ZZ_HOOK_LEMODELO",         "ZZ_HOOK_SERIE",       "ZZ_HOOK_LESERIE",
};

// The third argument of 1 overwrites an earlier value. The library lives in this process, so a
// value set between two calls already affects the second call.
void Definir(const char* variavel, const QByteArray& valor) {
    ::setenv(variavel, valor.constData(), 1);
}

class HookDeFabricante : public ::testing::Test {
protected:
    // DefinirPastaDoPrograma points the program folder at the empty temporary folder, so only
    // libraries copied by Instalar in this test can be found. ZZ_HOOK_REGISTRO names the file the
    // library logs its calls to.
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        DefinirPastaDoPrograma(pasta_.path());
        for (const char* variavel : kVariaveis)
            ::unsetenv(variavel);
        Definir("ZZ_HOOK_REGISTRO", QFile::encodeName(Registro()));
    }
    void TearDown() override {
        DefinirPastaDoPrograma(QString());
        ::unsetenv("ZZ_HOOK_REGISTRO");
    }

    // Puts the library beside the program.
    void Instalar(const QString& nome) {
        // ZZ_BIBLIOTECAS_HOOK is the folder of the built test libraries. QFile::copy does not
        // overwrite, so installing the same name twice in one test fails this assertion.
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(ZZ_BIBLIOTECAS_HOOK "/") + nome, pasta_.filePath(nome)));
    }
    QString Registro() const { return pasta_.filePath(QStringLiteral("registro.txt")); }
    // The calls the library received since the last look, one a line.
    QStringList Chamadas() {
        // Reads the log and then deletes it, so the next look sees only newer calls. A missing log
        // gives an empty list. SkipEmptyParts drops the empty piece after the final newline.
        QFile arquivo(Registro());
        QStringList linhas;
        if (arquivo.open(QIODevice::ReadOnly))
            linhas = QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
        arquivo.remove();
        return linhas;
    }
    // Initialises and opens the hook, then empties the log, so the caller's checks see only its
    // own calls.
    std::unique_ptr<TKvPosPrinterHook> Conectado(const QString& marca) {
        auto hook = CriarHookDaMarca(marca);
        EXPECT_TRUE(hook);
        hook->Init();
        hook->Open(QStringLiteral("DLL:") + marca);
        Chamadas();
        return hook;
    }

    QTemporaryDir pasta_;
};

TEST_F(HookDeFabricante, RegistroEscolheAMarcaPelaBibliotecaPresente) {
    // The registry is expected to hold ELGIN before EPSON. Registering EPSON again must not add a
    // second entry.
    const QList<TKvPosPrinterHookClass> classes = HooksRegistrados();
    ASSERT_GE(classes.size(), 2);
    EXPECT_EQ(classes[0].Brand(), QStringLiteral("ELGIN"));
    EXPECT_EQ(classes[1].Brand(), QStringLiteral("EPSON"));
    RegistrarHook(classes[1]);
    EXPECT_EQ(HooksRegistrados().size(), classes.size());

    // No library is present in the fresh folder, so no brand is available. Once both are
    // installed, ELGIN wins because it is registered first.
    EXPECT_EQ(MarcaHookDisponivel(), QString());
    Instalar(kEpson);
    EXPECT_EQ(MarcaHookDisponivel(), QStringLiteral("EPSON"));
    Instalar(kElgin);
    EXPECT_EQ(MarcaHookDisponivel(), QStringLiteral("ELGIN"));

    EXPECT_EQ(CriarHookDaMarca(QStringLiteral("EPSON"))->ClassName(),
              QStringLiteral("TEpsonUSBPrinter"));
    EXPECT_EQ(CriarHookDaMarca(QStringLiteral("ELGIN"))->ClassName(),
              QStringLiteral("TElginUSBPrinter"));
    EXPECT_EQ(CriarHookDaMarca(QStringLiteral("BEMATECH")), nullptr);
    // Brand names are matched with case, and an unknown brand gives nullptr.
    EXPECT_EQ(CriarHookDaMarca(QStringLiteral("epson")), nullptr);
}

TEST_F(HookDeFabricante, BibliotecaAusenteFalhaNaIniciacao) {
    for (const QString& marca : {QStringLiteral("EPSON"), QStringLiteral("ELGIN")}) {
        auto hook = CriarHookDaMarca(marca);
        // The first function each hook looks up, which is the one named when its library is
        // absent.
        const QString primeira = marca == u"EPSON" ? QStringLiteral("IniciaPorta")
                                                   : QStringLiteral("PrtPrinterCreatorW");
        EXPECT_EQ(MensagemDoErro<EKvPosPrinterHook>([&] { hook->Init(); }),
                  QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2")
                      .arg(primeira, hook->LibName()));
        // A failed Init leaves the hook uninitialised with its defaults, and Open is refused with
        // the class name in the message.
        EXPECT_FALSE(hook->Initialized());
        EXPECT_EQ(hook->PosPrinterModel(), 1);
        EXPECT_EQ(hook->PrinterName(), marca);
        EXPECT_EQ(MensagemDoErro<EKvPosPrinterHook>([&] { hook->Open(QStringLiteral("DLL")); }),
                  QStringLiteral("%1 não foi inicializada").arg(hook->ClassName()));
        EXPECT_FALSE(hook->Connected());
    }
}

TEST_F(HookDeFabricante, EpsonAbreEnviaEFecha) {
    Instalar(kEpson);
    auto hook = CriarHookDaMarca(QStringLiteral("EPSON"));
    // Before Init and Open, sending is refused with the brand in the message.
    EXPECT_EQ(MensagemDoErro<EKvPosPrinterHook>([&] { hook->WriteData("x"); }),
              QStringLiteral("Não conectado a impressora EPSON"));
    hook->Init();
    EXPECT_TRUE(hook->Initialized());
    hook->Open(QStringLiteral("DLL:EPSON"));
    EXPECT_TRUE(hook->Connected());
    // A "DLL:EPSON" port is handed to the library as "USB".
    EXPECT_EQ(hook->Port(), QStringLiteral("USB"));
    hook->WriteData(QByteArrayLiteral("\x1b@texto"));
    hook->Close();
    EXPECT_FALSE(hook->Connected());
    hook->Shutdown();
    EXPECT_FALSE(hook->Initialized());
    // Exactly three calls: Init and Shutdown log nothing, and the sent bytes appear in hex.
    EXPECT_EQ(Chamadas(), (QStringList{QStringLiteral("IniciaPorta USB"),
                                       QStringLiteral("ComandoTX 1b40746578746f"),
                                       QStringLiteral("FechaPorta")}));
}

TEST_F(HookDeFabricante, PortaDadaABiblioteca) {
    Instalar(kEpson);
    const struct {
        const char* porta;
        const char* dada;
    } casos[] = {{"DLL", "USB"},
                 {"dll:epson", "USB"},
                 {"USB:x", "USB"},
                 {"COM1", "COM1"},
                 {"/dev/usb/lp0", "/dev/usb/lp0"},
                 {"", ""}};
    // One hook, opened and closed once per case. Each case's log holds the IniciaPorta line first;
    // value(0) gives an empty string if the log is empty.
    auto hook = CriarHookDaMarca(QStringLiteral("EPSON"));
    hook->Init();
    for (const auto& c : casos) {
        hook->Open(QString::fromUtf8(c.porta));
        hook->Close();
        // "DLL" with or without a suffix, in any case, and "USB:x" become "USB". Any other port,
        // even an empty one, is given to the library as it stands.
        EXPECT_EQ(Chamadas().value(0),
                  QStringLiteral("IniciaPorta %1").arg(QString::fromUtf8(c.dada)))
            << c.porta;
    }
}

TEST_F(HookDeFabricante, EpsonFalhasDaBiblioteca) {
    Instalar(kEpson);
    auto hook = CriarHookDaMarca(QStringLiteral("EPSON"));
    hook->Init();
    // Makes IniciaPorta report failure. The open is expected to fail and to leave Port() empty.
    Definir("ZZ_HOOK_INICIAPORTA", "0");
    EXPECT_EQ(MensagemDoErro([&] { hook->Open(QStringLiteral("DLL")); }),
              QStringLiteral("Erro ao Abrir porta USB da impressora EPSON"));
    EXPECT_FALSE(hook->Connected());
    EXPECT_EQ(hook->Port(), QString());

    ::unsetenv("ZZ_HOOK_INICIAPORTA");
    hook->Open(QStringLiteral("DLL"));
    Definir("ZZ_HOOK_COMANDOTX", "0");
    EXPECT_EQ(MensagemDoErro([&] { hook->WriteData(QByteArrayLiteral("abc")); }),
              QStringLiteral("Erro ao Enviar Dados para porta USB da impressora EPSON"));
    // Once the library refuses to close, the hook is expected to stay connected.
    Definir("ZZ_HOOK_FECHAPORTA", "0");
    EXPECT_EQ(MensagemDoErro([&] { hook->Close(); }),
              QStringLiteral("Erro ao Fechar a porta USB da impressora EPSON"));
    EXPECT_TRUE(hook->Connected());
    // Going away with a library that will not close is no crash.
    hook.reset();
}

// Each case opens a fresh hook with one switch set. It writes a query, expects the hook to answer
// from the library, expects the same answer never to be given twice, and checks that the query is
// never passed on as ComandoTX. A lone zero byte is built with QByteArray(1, '\0'), because a char
// literal stops at its first NUL. Strings such as "\x1dI" "C" are split so that the \x escape
// cannot swallow the next hex-looking letter.
TEST_F(HookDeFabricante, EpsonRespondeStatusPelaBiblioteca) {
    Instalar(kEpson);
    const struct {
        const char* nome;
        QByteArray consulta;
        const char* variavel;
        QByteArray valor;
        QByteArray resposta;
    } casos[] = {
        {"gaveta com sinal", QByteArrayLiteral("\x10\x04\x01"), "ZZ_HOOK_GAVETA", "2", "\x04"},
        {"gaveta sem sinal", QByteArrayLiteral("\x10\x04\x01"), "ZZ_HOOK_GAVETA", "0",
         QByteArray(1, '\0')},
        {"impressora pronta", QByteArrayLiteral("\x10\x04\x02"), "ZZ_HOOK_STATUS", "0", "\x40"},
        {"impressora 9", QByteArrayLiteral("\x10\x04\x02"), "ZZ_HOOK_STATUS", "9", "\x04"},
        {"impressora 32", QByteArrayLiteral("\x10\x04\x02"), "ZZ_HOOK_STATUS", "32", "\x20"},
        {"impressora outro", QByteArrayLiteral("\x10\x04\x02"), "ZZ_HOOK_STATUS", "7",
         QByteArray(1, '\0')},
        {"papel 5", QByteArrayLiteral("\x10\x04\x04"), "ZZ_HOOK_STATUS", "5", "\x04"},
        {"papel 32", QByteArrayLiteral("\x10\x04\x04"), "ZZ_HOOK_STATUS", "32", "\x40"},
        {"papel outro", QByteArrayLiteral("\x10\x04\x04"), "ZZ_HOOK_STATUS", "0",
         QByteArray(1, '\0')},
        {"slip 100", QByteArrayLiteral("\x10\x04\x05"), "ZZ_HOOK_SLIP", "100", "\x6e"},
        {"slip 011", QByteArrayLiteral("\x10\x04\x05"), "ZZ_HOOK_SLIP", "011", "\x06"},
        {"slip vazio", QByteArrayLiteral("\x10\x04\x05"), "ZZ_HOOK_SLIP", "", "\x66"},
        {"consulta 3", QByteArrayLiteral("\x10\x04\x03"), "ZZ_HOOK_STATUS", "0",
         QByteArray(1, '\0')},
        {"sem numero", QByteArrayLiteral("\x10\x04"), "ZZ_HOOK_STATUS", "0", QByteArray()},
        {"informacao B", QByteArrayLiteral("\x1dIB"), "ZZ_HOOK_STATUS", "0", "_EPSON"},
        {"informacao A", QByteArrayLiteral("\x1dIA"), "ZZ_HOOK_STATUS", "0", "A"},
        {"modelo",
         QByteArrayLiteral("\x1dI"
                           "C"),
         "ZZ_HOOK_MODELO", " TM-T20 ", "TM-T20"},
        {"tipo comum",
         QByteArrayLiteral("\x1dI"
                           "2"),
         "ZZ_HOOK_MODELO", "TM-T20", "\x02"},
        {"tipo H6000",
         QByteArrayLiteral("\x1dI"
                           "2"),
         "ZZ_HOOK_MODELO", "TM-H6000IV", "\x0a"},
        {"modelo ilegivel",
         QByteArrayLiteral("\x1dI"
                           "C"),
         "ZZ_HOOK_LEMODELO", "0", QByteArray()},
        {"numero de serie",
         QByteArrayLiteral("\x1dI"
                           "D"),
         "ZZ_HOOK_SERIE", " ABC123 ", "ABC123"},
        {"serie ilegivel",
         QByteArrayLiteral("\x1dI"
                           "D"),
         "ZZ_HOOK_LESERIE", "0", QByteArray()},
        {"informacao sem letra", QByteArrayLiteral("\x1dI"), "ZZ_HOOK_STATUS", "0", QByteArray()},
        {"outra informacao", QByteArrayLiteral("\x1dIE"), "ZZ_HOOK_STATUS", "0", QByteArray()},
        {"MICR",
         QByteArrayLiteral("\x1c"
                           "b"),
         "ZZ_HOOK_STATUS", "0", QByteArray()},
    };
    for (const auto& c : casos) {
        Definir(c.variavel, c.valor);
        auto hook = Conectado(QStringLiteral("EPSON"));
        hook->WriteData(c.consulta);
        EXPECT_EQ(hook->ReadData(1, 100), c.resposta) << c.nome;
        // Answered once: the next read has nothing pending.
        EXPECT_EQ(hook->ReadData(1, 100), QByteArray()) << c.nome;
        // The calls are joined into one line so that a single check covers every call of the case.
        EXPECT_FALSE(Chamadas().join(u' ').contains(u"ComandoTX")) << c.nome;
        ::unsetenv(c.variavel);
    }
}

// A send that starts with a query: the library answers the query and the printer gets the
// rest, never less.
TEST_F(HookDeFabricante, EpsonRespondeAConsultaEEnviaORestoDoEnvio) {
    // Each case expects the leading query to be answered and only the bytes after it to reach
    // ComandoTX. A query that is not at the start is sent as plain data.
    Instalar(kEpson);
    const struct {
        const char* nome;
        QByteArray envio;
        QList<QByteArray> respostas; // the reads that follow, in order
        QStringList chamadas;        // what the library received for the send
    } casos[] = {
        {"status and a print",
         QByteArrayLiteral("\x10\x04\x02\x1b@texto"),
         {"\x40"},
         {QStringLiteral("Le_Status"), QStringLiteral("ComandoTX 1b40746578746f")}},
        {"information and a print",
         QByteArrayLiteral("\x1dIBabc"),
         {"_EPSON"},
         {QStringLiteral("ComandoTX 616263")}},
        {"MICR and a print",
         QByteArrayLiteral("\x1c"
                           "bxy"),
         {QByteArray()},
         {QStringLiteral("ComandoTX 7879")}},
        {"status and information, then a cut",
         QByteArrayLiteral("\x10\x04\x01\x1dIA\x1dV\x00"),
         {QByteArray(1, '\0'), "A"},
         {QStringLiteral("Le_Status_Gaveta"), QStringLiteral("ComandoTX 1d5600")}},
        {"a query in the middle is data",
         QByteArrayLiteral("ab\x10\x04\x02"),
         {QByteArray()},
         {QStringLiteral("ComandoTX 6162100402")}},
    };
    // After the expected answers, one more read must be empty. The calls are sorted before
    // comparison, so the order of the status call and ComandoTX does not matter.
    for (const auto& c : casos) {
        auto hook = Conectado(QStringLiteral("EPSON"));
        hook->WriteData(c.envio);
        for (const QByteArray& resposta : c.respostas)
            EXPECT_EQ(hook->ReadData(1, 100), resposta) << c.nome;
        EXPECT_EQ(hook->ReadData(1, 100), QByteArray()) << c.nome;
        QStringList chamadas = Chamadas();
        chamadas.sort();
        QStringList esperadas = c.chamadas;
        esperadas.sort();
        EXPECT_EQ(chamadas, esperadas) << c.nome;
    }
}

// Three model queries are expected to call LeModelo only once; the hook keeps the model it read
// for later queries.
TEST_F(HookDeFabricante, EpsonLeOModeloUmaVez) {
    Instalar(kEpson);
    auto hook = Conectado(QStringLiteral("EPSON"));
    for (int vez = 0; vez < 3; ++vez) {
        hook->WriteData(QByteArrayLiteral("\x1dI"
                                          "C"));
        EXPECT_EQ(hook->ReadData(0, 0), QByteArrayLiteral("TM-T20"));
    }
    EXPECT_EQ(Chamadas().count(QStringLiteral("LeModelo")), 1);
}

// Init creates the printer object through PrtPrinterCreatorW, and each read goes through
// PrtDirectIO with a 1024-byte buffer, whatever count is asked for.
TEST_F(HookDeFabricante, ElginCriaAImpressoraAbreEscreveELe) {
    Instalar(kElgin);
    auto hook = CriarHookDaMarca(QStringLiteral("ELGIN"));
    EXPECT_FALSE(hook->Initialized());
    hook->Init();
    EXPECT_TRUE(hook->Initialized());
    hook->Open(QStringLiteral("DLL:ELGIN"));
    hook->WriteData(QByteArrayLiteral("\x1b@"));
    // Set after the write, because the answer is fetched only when ReadData runs.
    Definir("ZZ_HOOK_LEITURA", "OK");
    EXPECT_EQ(hook->ReadData(10, 500), QByteArrayLiteral("OK"));
    hook->Shutdown();
    EXPECT_FALSE(hook->Initialized());
    EXPECT_EQ(
        Chamadas(),
        (QStringList{QStringLiteral("PrtPrinterCreatorW i7"), QStringLiteral("PrtPortOpenW USB"),
                     QStringLiteral("PrtDirectIO escreve 1b40"),
                     QStringLiteral("PrtDirectIO le 1024"), QStringLiteral("PrtPortClose")}));
}

TEST_F(HookDeFabricante, ElginFalhasDaBiblioteca) {
    Instalar(kElgin);
    auto hook = CriarHookDaMarca(QStringLiteral("ELGIN"));
    // A creator result of 7 fails Init, and the code appears at the end of the message.
    Definir("ZZ_HOOK_CREATOR", "7");
    EXPECT_EQ(MensagemDoErro<EKvPosPrinterHook>([&] { hook->Init(); }),
              QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: 7"));
    EXPECT_FALSE(hook->Initialized());
    ::unsetenv("ZZ_HOOK_CREATOR");
    hook->Init();

    Definir("ZZ_HOOK_PORTOPEN", "3");
    EXPECT_EQ(MensagemDoErro([&] { hook->Open(QStringLiteral("DLL")); }),
              QStringLiteral("Erro ao Abrir porta USB da impressora ELGIN"));
    EXPECT_FALSE(hook->Connected());
    ::unsetenv("ZZ_HOOK_PORTOPEN");
    hook->Open(QStringLiteral("DLL"));

    // A count beyond the buffer the library was given reads no further than the buffer.
    Definir("ZZ_HOOK_LEITURA", "x");
    // The library claims 5000 bytes, but the result is expected to stop at the 1024-byte buffer.
    Definir("ZZ_HOOK_LEITURA_CONTAGEM", "5000");
    EXPECT_EQ(hook->ReadData(1, 1).size(), 1024);

    // A close the library refuses leaves the hook connected. Destroying it afterwards must still
    // work.
    Definir("ZZ_HOOK_PORTCLOSE", "1");
    EXPECT_EQ(MensagemDoErro([&] { hook->Close(); }),
              QStringLiteral("Erro ao Fechar a porta USB da impressora ELGIN"));
    EXPECT_TRUE(hook->Connected());
    hook.reset();
}

// The hook behind a hook port, wired as the receipt printer wires it.
TEST_F(HookDeFabricante, PortaDeGanchoPelaBibliotecaEpson) {
    // The four port events are wired to one EPSON hook, as the receipt printer wires them.
    Instalar(kEpson);
    auto hook = CriarHookDaMarca(QStringLiteral("EPSON"));
    hook->Init();
    TKvDevice porta;
    porta.SetPorta(QStringLiteral("DLL:EPSON"));
    porta.SetHookAtivar([&](const QString& APort, const QString&) { hook->Open(APort); });
    porta.SetHookDesativar([&](const QString&) { hook->Close(); });
    porta.SetHookEnviaString([&](const QByteArray& cmd) { hook->WriteData(cmd); });
    porta.SetHookLeString([&](int NumBytes, int ATimeOut, QByteArray& Retorno) {
        Retorno = hook->ReadData(NumBytes, ATimeOut);
    });
    porta.Ativar();
    porta.EnviaString(QByteArrayLiteral("\x1dIB"));
    // The information query is answered without any library call, so only Le_Status shows up in
    // the log between open and close.
    EXPECT_EQ(porta.LeString(200, 6), QByteArrayLiteral("_EPSON"));
    porta.EnviaString(QByteArrayLiteral("\x10\x04\x02"));
    // Set after the send and before the read, so the status is read from the library when LeByte
    // asks for it, and 32 is expected to come back as 0x20.
    Definir("ZZ_HOOK_STATUS", "32");
    EXPECT_EQ(porta.LeByte(200), 0x20);
    porta.Desativar();
    EXPECT_EQ(Chamadas(), (QStringList{QStringLiteral("IniciaPorta USB"),
                                       QStringLiteral("Le_Status"), QStringLiteral("FechaPorta")}));
}

} // namespace
