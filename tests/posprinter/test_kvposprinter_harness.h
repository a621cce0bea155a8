#pragma once
// A small stand-in for the receipt-printer component in the tests of the printer models and
// the tag translation: the component's settings and tag handling come from the base it will
// derive from; the port side answers from a script, and printing a text stops at the bytes
// that would be sent.
#include "posprinter/models/kvposprinter_base.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_bytes.h"
#include "posprinter/util/kvutil_codepage.h"

#include <deque>
#include <memory>
#include <vector>

// One scripted answer of the printer: its bytes, or a failure of the port.
struct RespostaPorta {
    QByteArray bytes;
    bool falha = false;
};

class ImpressoraDeTeste : public TKvPosPrinterBase {
public:
    template <typename Modelo> Modelo& UsarModelo() {
        auto modelo = std::make_unique<Modelo>(this);
        Modelo& ref = *modelo;
        modelo_ = std::move(modelo);
        SetPosPrinter(&ref);
        return ref;
    }
    void UsarTexto() {
        SetPosPrinter(nullptr);
        modelo_.reset();
    }

    bool Ativo() const override { return ativo; }
    void Ativar() override {
        ativo = true;
        ++ativacoes;
    }
    QByteArray TxRx(const QByteArray& ACmd, quint8 BytesToRead, int ATimeOut,
                    bool WaitForTerminator) override {
        perguntas.push_back({ACmd, BytesToRead, ATimeOut, WaitForTerminator});
        if (respostas.empty())
            return {};
        const RespostaPorta r = respostas.front();
        respostas.pop_front();
        if (r.falha)
            throw Exception(QStringLiteral("Timeout"));
        return r.bytes;
    }
    int TemCheque() override { return temCheque; }
    void GravarLog(const QByteArray& AString, bool Traduz, bool) override {
        log.append(Traduz ? TraduzirNaoImprimiveis(AString) : AnsiParaTexto(AString));
    }

    // The bytes a print of the text would send: the text in the printer's code page, its line
    // breaks as the model's line feed, its tags decoded.
    QByteArray Imprimir(const QString& texto) {
        return Decodificar(TrocarQuebras(NaPaginaDeCodigo(texto)));
    }
    QByteArray Decodificar(QByteArray texto) {
        PosPrinter()->AntesDecodificar(texto);
        QByteArray r = TagProcessor().DecodificarTagsFormatacao(texto);
        PosPrinter()->DepoisDecodificar(r);
        return r;
    }

    struct Pergunta {
        QByteArray comando;
        quint8 bytes;
        int tempo;
        bool terminador;
    };
    bool ativo = false;
    int ativacoes = 0;
    int temCheque = 0;
    std::deque<RespostaPorta> respostas;
    std::vector<Pergunta> perguntas;
    QStringList log;

private:
    QByteArray NaPaginaDeCodigo(const QString& texto) const {
        switch (PaginaDeCodigo) {
        case pcNone:
            return TextoParaAnsi(RemoverAcentos(texto));
        case pc437:
            return TextoParaPaginaCodigo(texto, 437);
        case pc850:
            return TextoParaPaginaCodigo(texto, 850);
        case pc852:
            return TextoParaPaginaCodigo(texto, 852);
        case pc860:
            return TextoParaPaginaCodigo(texto, 860);
        case pcUTF8:
            return TextoParaPaginaCodigo(texto, kPaginaCodigoUTF8);
        case pc1252:
            return TextoParaPaginaCodigo(texto, kPaginaCodigoWindows1252);
        }
        return {};
    }
    QByteArray TrocarQuebras(QByteArray texto) const {
        const QByteArray lf = PosPrinter()->Cmd().PuloDeLinha;
        texto.replace("\r\n", "\n").replace('\r', "\n");
        return texto.replace("\n", lf);
    }

    std::unique_ptr<TKvPosPrinterClass> modelo_;
};

// Hexadecimal text ("1B 40", blanks and line breaks ignored) as bytes.
inline QByteArray Hex(const char* texto) {
    return HexaParaBytes(QString::fromLatin1(texto).remove(u' ').remove(u'\n'));
}
