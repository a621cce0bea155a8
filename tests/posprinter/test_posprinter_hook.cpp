// Hook ports: the component chooses a registered vendor hook by the brand in the port name,
// switches to its printer model and routes the port's opening, closing, sending and reading
// through it.
#include "posprinter/kvposprinter_hook.h"

#include "test_posprinter_comum.h"

namespace {

// A vendor library stand-in that records what the component asks of it and answers status
// questions as an online printer.
struct Chamadas {
    QStringList eventos;
    QByteArray escrito;
};

class HookDeTeste : public TKvPosPrinterHook {
public:
    // The record outlives the hook, which the component frees only with itself.
    HookDeTeste(std::shared_ptr<Chamadas> c, const QString& marca) : c_(std::move(c)) {
        fpPrinterName = marca;
    }
    ~HookDeTeste() override { c_->eventos << QStringLiteral("destruido"); }
    void Init() override {
        TKvPosPrinterHook::Init();
        c_->eventos << QStringLiteral("Init");
    }
    void Open(const QString& APort) override {
        TKvPosPrinterHook::Open(APort);
        c_->eventos << QStringLiteral("Open ") + fpPort;
    }
    void Close() override {
        if (Connected())
            c_->eventos << QStringLiteral("Close");
        TKvPosPrinterHook::Close();
    }
    void WriteData(const QByteArray& AData) override {
        EnsureConnected();
        c_->escrito += AData;
        // One answer per question: the drawer closed and every other status bit clear; a
        // cutter and nothing else as the printer's type; its name for the other GS I.
        if (AData.startsWith(Hex("10 04")))
            resposta_ = AData == Hex("10 04 01") ? Hex("16") : Hex("12");
        else if (AData == Hex("1D 49 32"))
            resposta_ = Hex("02");
        else if (AData.startsWith(Hex("1D 49")))
            resposta_ = QByteArray("_ACME\0", 6);
    }
    QByteArray ReadData(int, int) override {
        EnsureConnected();
        return std::exchange(resposta_, QByteArray());
    }

private:
    std::shared_ptr<Chamadas> c_;
    QByteArray resposta_;
};

class PortaHook : public ComponenteEmArquivo {
protected:
    void SetUp() override {
        ComponenteEmArquivo::SetUp();
        for (const char* marca : {"ACME", "OUTRA"}) {
            const QString m = QString::fromLatin1(marca);
            RegistrarHook({m, [this, m] { return disponiveis.contains(m); },
                           [this, m] { return std::make_unique<HookDeTeste>(chamadas, m); }});
        }
    }
    void TearDown() override {
        impressora.Desativar();
        RemoverHook(QStringLiteral("ACME"));
        RemoverHook(QStringLiteral("OUTRA"));
    }

    std::shared_ptr<Chamadas> chamadas = std::make_shared<Chamadas>();
    QStringList disponiveis;
};

TEST_F(PortaHook, BrandInThePortName) {
    impressora.SetPorta(QStringLiteral("DLL:acme"));
    impressora.Ativar();
    ASSERT_NE(impressora.Hook(), nullptr);
    EXPECT_EQ(impressora.Hook()->PrinterName(), QStringLiteral("ACME"));
    EXPECT_EQ(impressora.Modelo(), ppEscPosEpson) << "the hook's printer model";
    impressora.Imprimir(QStringLiteral("abc"));
    EXPECT_EQ(chamadas->escrito, InicializacaoEscPos() + "abc");
    EXPECT_EQ(impressora.LerStatusImpressora(), TKvPosPrinterStatus{});
    impressora.Desativar();
    EXPECT_EQ(chamadas->eventos, QStringList({"Init", "Open USB", "Close"}))
        << "the library is given the port as USB";
    // The same brand again keeps the hook.
    HookDeTeste* hook = static_cast<HookDeTeste*>(impressora.Hook());
    impressora.Ativar();
    EXPECT_EQ(impressora.Hook(), hook);
    impressora.Desativar();
}

TEST_F(PortaHook, WithoutBrandTheFirstUsableLibrary) {
    impressora.SetPorta(QStringLiteral("DLL"));
    EXPECT_EQ(Erro([&] { impressora.Ativar(); }),
              QStringLiteral("Nenhuma biblioteca de modo USB encontrada"));
    EXPECT_FALSE(impressora.Ativo());
    disponiveis << QStringLiteral("OUTRA");
    impressora.Ativar();
    EXPECT_EQ(impressora.Hook()->PrinterName(), QStringLiteral("OUTRA"));
    impressora.Desativar();
}

TEST_F(PortaHook, BrandsWithoutHookAndOtherPorts) {
    impressora.SetPorta(QStringLiteral("DLL:BEMATECH"));
    EXPECT_EQ(Erro([&] { impressora.Ativar(); }),
              QStringLiteral("Marca BEMATECH, não tem suporte em modo USB"));
    impressora.SetPorta(QStringLiteral("DLL:ACME"));
    impressora.Ativar();
    impressora.Desativar();
    impressora.SetPorta(QStringLiteral("DLL:OUTRA"));
    impressora.Ativar();
    EXPECT_EQ(impressora.Hook()->PrinterName(), QStringLiteral("OUTRA"));
    EXPECT_TRUE(chamadas->eventos.contains(QStringLiteral("destruido")))
        << "another brand frees the old hook";
    impressora.Desativar();
    impressora.SetPorta(Arquivo());
    impressora.Ativar();
    EXPECT_EQ(impressora.Hook(), nullptr) << "another kind of port frees the hook";
}

TEST(HookBase, LifeCycleAndMessages) {
    TKvPosPrinterHook hook;
    EXPECT_EQ(device_teste::MensagemDoErro([&] { hook.Open(QStringLiteral("DLL")); }),
              QStringLiteral("TKvPosPrinterHook não foi inicializada"));
    hook.Init();
    EXPECT_EQ(device_teste::MensagemDoErro([&] { hook.WriteData("x"); }),
              QStringLiteral("Não conectado a impressora NONE"));
    hook.Open(QStringLiteral("usb:qualquer"));
    EXPECT_EQ(hook.Port(), QStringLiteral("USB"));
    hook.Close();
    hook.Open(QStringLiteral("COM1"));
    EXPECT_EQ(hook.Port(), QStringLiteral("COM1"));
    EXPECT_TRUE(hook.ReadData(1, 100).isEmpty());
    hook.Shutdown();
    EXPECT_FALSE(hook.Initialized());
    EXPECT_FALSE(hook.Connected());
}

} // namespace
