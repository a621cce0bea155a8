// Hook ports: the component chooses a registered vendor hook by the brand in the port name,
// switches to its printer model and routes the port's opening, closing, sending and reading
// through it.
#include "posprinter/ports/kvdevice_hook_vendor.h"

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

// The two test brands, registered once for the program: the registry holds plain functions,
// so what they report lives here, reset by each test.
std::shared_ptr<Chamadas> gChamadas;
QStringList gDisponiveis;

template <const char* Marca> struct ClasseDeTeste {
    static QString Brand() { return QString::fromLatin1(Marca); }
    static bool CanInitilize() { return gDisponiveis.contains(Brand()); }
    static std::unique_ptr<TKvPosPrinterHook> Create() {
        return std::make_unique<HookDeTeste>(gChamadas, Brand());
    }
    static TKvPosPrinterHookClass Classe() { return {&Brand, &CanInitilize, &Create}; }
};
constexpr char kAcme[] = "ACME";
constexpr char kOutra[] = "OUTRA";

class PortaHook : public ComponenteEmArquivo {
protected:
    void SetUp() override {
        ComponenteEmArquivo::SetUp();
        gChamadas = chamadas;
        gDisponiveis.clear();
        RegistrarHook(ClasseDeTeste<kAcme>::Classe());
        RegistrarHook(ClasseDeTeste<kOutra>::Classe());
    }
    void TearDown() override { impressora.Desativar(); }

    // Whether the only usable libraries are the test's: the program's own hooks find none of
    // theirs beside the test program.
    static bool SoBibliotecasDeTeste() { return MarcaHookDisponivel().isEmpty(); }

    std::shared_ptr<Chamadas> chamadas = std::make_shared<Chamadas>();
    QStringList& disponiveis = gDisponiveis;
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
    ASSERT_TRUE(SoBibliotecasDeTeste());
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

} // namespace
