#include "nfe/reader/kvnfe_notas.h"

#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_descricoes.h"
#include "nfe/model/kvobjectlist.h"
#include "nfe/reader/kvnfe_componente.h"
#include "nfe/reader/kvnfe_leitura.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_xml.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The three roots a document may have, each closed by its own end tag.
struct Raiz {
    QString nome;
    QString fecho;
};
const std::array<Raiz, 3> kRaizes = {{{QStringLiteral("nfeProc"), QStringLiteral("</nfeProc>")},
                                      {QStringLiteral("procNFe"), QStringLiteral("</procNFe>")},
                                      {QStringLiteral("NFe"), QStringLiteral("</NFe>")}}};

// The UTF-8 byte-order mark read one byte a character, and read as UTF-8.
const QString kBOMComoBytes = QStringLiteral("\u00EF\u00BB\u00BF");
constexpr QChar kBOM = QChar(0xFEFF);

bool DeclaraCodificacao(const QString& xml) {
    return xml.left(50).contains(QStringLiteral("encoding"), Qt::CaseInsensitive);
}

// The text without any occurrence of the pattern, as QString::remove leaves it, copied once.
QString SemOcorrencias(QStringView texto, QStringView padrao) {
    QString resto;
    resto.reserve(texto.size());
    qsizetype de = 0;
    for (qsizetype p = ProcurarTexto(texto, padrao); p >= 0; p = ProcurarTexto(texto, padrao, de)) {
        resto.append(texto.mid(de, p - de));
        de = p + padrao.size();
    }
    resto.append(texto.mid(de));
    return resto;
}

// The text of the XML: a UTF-8 declaration, a UTF-8 byte-order mark or the absence of any
// declared encoding mean UTF-8, as XML defines (bytes that are not UTF-8 read as ANSI);
// another declared encoding means the characters are already what they stand for.
QString TextoDoXML(const QString& entrada) {
    QString xml = entrada;
    bool bomUTF8 = false;
    if (xml.startsWith(kBOM)) {
        xml.remove(0, 1);
    } else if (xml.startsWith(kBOMComoBytes)) {
        xml.remove(0, kBOMComoBytes.size());
        bomUTF8 = true;
    }
    if (XMLDeclaraUTF8(xml))
        return XMLUTF8ParaTexto(xml);
    // Text off the ANSI page was decoded already and keeps its characters.
    if ((!bomUTF8 && DeclaraCodificacao(xml)) || !CabeEmAnsi(xml))
        return xml;
    return UTF8ParaTexto(TextoParaAnsi(xml));
}

// The next occurrence of a fixed text at or after a position that only moves forward: once
// the text is missing it stays missing, so splitting a long text searches it once.
class Busca {
public:
    Busca(QStringView texto, QString padrao) : texto_(texto), padrao_(std::move(padrao)) {}
    qsizetype Proxima(qsizetype de) {
        if (achada_ != Nenhuma && (achada_ < 0 || achada_ >= de))
            return achada_;
        achada_ = ProcurarTexto(texto_, padrao_, de);
        return achada_;
    }
    const QString& Padrao() const { return padrao_; }

private:
    static constexpr qsizetype Nenhuma = -2;
    QStringView texto_;
    QString padrao_;
    qsizetype achada_ = Nenhuma;
};

// Cuts a text into documents, each from its root's start tag through the end tag of that
// root: a bare document followed by a wrapped one gives two documents.
class Divisor {
public:
    explicit Divisor(QStringView texto) : texto_(texto) {
        for (const Raiz& raiz : kRaizes)
            fechos_.emplace_back(texto, raiz.fecho);
    }

    // The next document, or none when no "</NFe>" is left or its end is missing.
    std::optional<QStringView> Proximo() {
        while (posicao_ < texto_.size() && texto_[posicao_].unicode() <= 0x20)
            ++posicao_;
        if (fechos_[2].Proxima(posicao_) < 0)
            return std::nullopt;
        qsizetype inicio = posicao_, fim = -1;
        if (const std::optional<std::pair<qsizetype, int>> raiz = PrimeiraRaiz()) {
            inicio = raiz->first;
            fim = Fim(raiz->second, inicio);
            if (fim < 0)
                fim = Fim(2, inicio);
        } else {
            // Without a recognisable root the first wrapper end wins, as the text has no
            // other way to say where its document stops.
            for (int r = 0; r < 3 && fim < 0; ++r)
                fim = Fim(r, posicao_);
        }
        if (fim < 0)
            return std::nullopt;
        posicao_ = fim;
        return texto_.mid(inicio, fim - inicio);
    }

private:
    qsizetype Fim(int raiz, qsizetype de) {
        const qsizetype p = fechos_[raiz].Proxima(de);
        return p < 0 ? -1 : p + fechos_[raiz].Padrao().size();
    }

    // The earliest start tag of a root, with the root's index.
    std::optional<std::pair<qsizetype, int>> PrimeiraRaiz() {
        if (semRaiz_)
            return std::nullopt;
        for (qsizetype p = texto_.indexOf(u'<', posicao_); p >= 0;
             p = texto_.indexOf(u'<', p + 1)) {
            for (int r = 0; r < 3; ++r) {
                if (PosicaoDeInicioDeTag(texto_.mid(p, kRaizes[r].nome.size() + 2),
                                         kRaizes[r].nome) == 0)
                    return std::make_pair(p, r);
            }
        }
        semRaiz_ = true;
        return std::nullopt;
    }

    QStringView texto_;
    std::vector<Busca> fechos_;
    qsizetype posicao_ = 0;
    bool semRaiz_ = false;
};

} // namespace

NotaFiscal::NotaFiscal(TNotasFiscais& colecao) : configuracoes_(colecao.Configuracoes()) {
    const TConfiguracoesNFe::TGeral& geral = configuracoes_.Geral;
    nfe_.Ide.modelo = CodigoDoValor(geral.ModeloDF).toInt();
    nfe_.infNFe.SetVersao(VersaoDFParaNumero(geral.VersaoDF));
    nfe_.Ide.tpNF = tnSaida;
    nfe_.Ide.indPag = ipVista;
    nfe_.Ide.verProc = QStringLiteral("KvNFe");
    nfe_.Ide.tpAmb = configuracoes_.WebServices.Ambiente;
    nfe_.Ide.tpEmis = geral.FormaEmissao;
    if (const TKvVinculoDANFe* danfe = colecao.KvNFe().DANFE())
        nfe_.Ide.tpImp = danfe->TipoDANFE();
    nfe_.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    nfe_.Emit.EnderEmit.cPais = 1058;
    nfe_.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    nfe_.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    nfe_.Dest.EnderDest.cPais = 1058;
}

void NotaFiscal::SetXMLOriginal(const QString& valor) {
    GuardarXML(GarantirXMLUTF8(valor));
}

void NotaFiscal::GuardarXML(const QString& original) {
    xmlOriginal_ = original;
    xmlAssinado_ = TemAssinaturaXML(xmlOriginal_) ? xmlOriginal_ : QString();
}

namespace {

// Whether the character folds to "s" without regard to case, as Qt compares: an ASCII one
// only when it is "s" or "S".
bool DobraParaS(char16_t c) {
    return (c | 0x20) == u's' || (c >= 0x80 && QChar(c).toCaseFolded() == u's');
}

} // namespace

// contains("<signature", Qt::CaseInsensitive), looking only where it can start: at a "<"
// (no other character folds to it) followed by a character that folds to "s".
bool NotaFiscal::TemAssinaturaXML(const QString& texto) {
    const QStringView alvo = u"<signature";
    const char16_t* const inicio = QStringView(texto).utf16();
    const char16_t* const fim = inicio + texto.size();
    for (const char16_t* c = std::find(inicio, fim, u'<'); fim - c >= alvo.size();
         c = std::find(c + 1, fim, u'<')) {
        if (DobraParaS(c[1]) && QStringView(c, alvo.size()).compare(alvo, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool NotaFiscal::LerXML(QStringView AXML) {
    // The tag reader sees plain tag names, without the NF-e namespace.
    const QString espacoDeNomes = QStringLiteral(" xmlns=\"%1\"").arg(TKvNFe::GetNameSpaceURI());
    QString texto;
    if (XMLDeclaraUTF8(AXML.left(50).toString())) {
        // A document handed over still as UTF-8 bytes is decoded here.
        const QString xml = AXML.toString();
        GuardarXML(xml);
        texto = SemOcorrencias(XMLUTF8ParaTexto(xml), espacoDeNomes);
    } else {
        // The document's own characters, not a copy of them, go through the conversion.
        GuardarXML(GarantirXMLUTF8(QString::fromRawData(AXML.data(), AXML.size())));
        texto = SemOcorrencias(AXML, espacoDeNomes);
    }
    TNFeR leitor(nfe_);
    leitor.Leitor().SetArquivo(texto);
    return leitor.LerXml();
}

TNotasFiscais::TNotasFiscais(QObject* AOwner) : kvnfe_(dynamic_cast<TKvNFe*>(AOwner)) {
    if (!kvnfe_)
        throw EKvNFeException(QStringLiteral("AOwner deve ser do tipo TKvNFe"));
}

TNotasFiscais::~TNotasFiscais() = default;

const TConfiguracoesNFe& TNotasFiscais::Configuracoes() const {
    return kvnfe_->Configuracoes();
}

NotaFiscal& TNotasFiscais::Add() {
    notas_.push_back(std::make_unique<NotaFiscal>(*this));
    return *notas_.back();
}

NotaFiscal& TNotasFiscais::GetItem(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return *notas_[static_cast<std::size_t>(Index)];
}

void TNotasFiscais::VerificarDANFE() const {
    if (!kvnfe_->DANFE())
        throw EKvNFeException(QStringLiteral("Componente DANFE não associado."));
}

void TNotasFiscais::Imprimir() {
    VerificarDANFE();
    kvnfe_->DANFE()->ImprimirDANFE(nullptr);
}

bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFe) {
    if (AGerarNFe)
        throw EKvNFeException(QStringLiteral("GerarXML não implementado em: TNotasFiscais"));
    if (AXMLString.size() > TamanhoMaximo)
        throw EKvNFeException(
            QStringLiteral("XML com mais de 64 MiB: %1 caracteres").arg(AXMLString.size()));
    Carregar(AXMLString);
    return Count() > 0;
}

void TNotasFiscais::Carregar(const QString& texto) {
    const QString xml = TextoDoXML(texto);
    Divisor divisor(xml);
    while (const std::optional<QStringView> documento = divisor.Proximo()) {
        NotaFiscal& nota = Add();
        try {
            nota.LerXML(*documento);
        } catch (...) {
            // A half-read document must not be printed or have its key stored.
            notas_.pop_back();
            throw;
        }
    }
}

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe) {
    const QFileInfo info(CaminhoArquivo);
    if (info.isFile() && info.size() > TamanhoMaximo)
        throw EKvNFeException(QStringLiteral("Arquivo com mais de 64 MiB: %1").arg(CaminhoArquivo));
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(TextoNativo(
            QStringLiteral("Não foi possível abrir o arquivo: %1").arg(CaminhoArquivo)));
    const QByteArray bytes = arquivo.read(TamanhoMaximo + 1);
    if (bytes.size() > TamanhoMaximo)
        throw EKvNFeException(QStringLiteral("Arquivo com mais de 64 MiB: %1").arg(CaminhoArquivo));
    const int antes = Count();
    // Documents read before a failing one keep the file's name too.
    const auto nomear = [&] {
        for (int i = antes; i < Count(); ++i)
            GetItem(i).SetNomeArq(CaminhoArquivo);
    };
    try {
        LoadFromString(AnsiParaTexto(bytes), AGerarNFe);
    } catch (...) {
        nomear();
        throw;
    }
    nomear();
    return Count() > 0;
}
