#include "nfe/reader/kvnfe_notas.h"

#include "nfe/model/kvnfe_codigos.h"
#include "nfe/model/kvnfe_descricoes.h"
#include "nfe/model/kvobjectlist.h"
#include "nfe/reader/kvnfe_componente.h"
#include "nfe/reader/kvnfe_eventos.h"
#include "nfe/reader/kvnfe_leitura.h"
#include "nfe/reader/kvnfe_textoxml.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_codepage.h"
#include "posprinter/util/kvutil_numero.h"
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

// The default-namespace declaration of the NF-e namespace, which the tag reader does not see.
const QString& EspacoDeNomes() {
    static const QString declaracao =
        QStringLiteral(" xmlns=\"%1\"").arg(TKvNFe::GetNameSpaceURI());
    return declaracao;
}

// Whether the place lies inside a start tag: the last "<" or ">" in front of it is a "<".
bool DentroDeTag(QStringView texto, qsizetype p) {
    while (--p >= 0) {
        if (texto[p] == u'>')
            return false;
        if (texto[p] == u'<')
            return true;
    }
    return false;
}

// Blanks every namespace declaration of the text in place and returns where they were, when
// each stands inside a start tag: there a run of blanks reads as no declaration at all (the
// tag's name ends at the first blank either way), and the text is not copied. None (and the
// text untouched) when one stands elsewhere.
std::optional<std::vector<qsizetype>> ApagarEspacosDeNomes(QString& texto) {
    const QString& declaracao = EspacoDeNomes();
    std::vector<qsizetype> posicoes;
    for (qsizetype p = ProcurarTexto(texto, declaracao); p >= 0;
         p = ProcurarTexto(texto, declaracao, p + declaracao.size())) {
        if (!DentroDeTag(texto, p))
            return std::nullopt;
        posicoes.push_back(p);
    }
    if (!posicoes.empty()) {
        QChar* dados = texto.data();
        for (qsizetype p : posicoes)
            std::fill(dados + p, dados + p + declaracao.size(), u' ');
    }
    return posicoes;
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
        if (fim < 0 || !TemFimDeNFe(fim))
            return std::nullopt;
        posicao_ = fim;
        return texto_.mid(inicio, fim - inicio);
    }

private:
    // Whether an "</NFe>" is left at or after the current position: a text without one holds
    // no more documents. It is looked for backwards from the document's end first, where it
    // stands in every document, rather than through the whole document again.
    bool TemFimDeNFe(qsizetype fimDocumento) {
        const QStringView documento = texto_.sliced(posicao_, fimDocumento - posicao_);
        return documento.lastIndexOf(kRaizes[2].fecho) >= 0 ||
               fechos_[2].Proxima(fimDocumento) >= 0;
    }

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
    fonte_ = QString();
    espacosDeNomes_.clear();
    xmlOriginal_ = original;
    xmlAssinado_ = TemAssinaturaXML(xmlOriginal_) ? xmlOriginal_ : QString();
}

// Few callers ever look at the stored XML: it is made from the document's text when asked,
// with the namespace declarations the reading blanked written back.
void NotaFiscal::CompletarXML() const {
    if (fonte_.isNull())
        return;
    QString original = fonte_;
    for (qsizetype p : espacosDeNomes_)
        original.replace(p, EspacoDeNomes().size(), EspacoDeNomes());
    xmlOriginal_ = GarantirXMLUTF8(original);
    xmlAssinado_ = TemAssinaturaXML(xmlOriginal_) ? xmlOriginal_ : QString();
    fonte_.clear();
}

const QString& NotaFiscal::XMLOriginal() const {
    CompletarXML();
    return xmlOriginal_;
}

const QString& NotaFiscal::XMLAssinado() const {
    CompletarXML();
    return xmlAssinado_;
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
    if (XMLDeclaraUTF8(AXML.left(50).toString())) {
        // A document handed over still as UTF-8 bytes is decoded here.
        const QString xml = AXML.toString();
        try {
            LerDocumento(SemComentarios(XMLUTF8ParaTexto(xml)));
        } catch (...) {
            GuardarXML(xml);
            throw;
        }
        GuardarXML(xml);
        return true;
    }
    // Nothing inside a comment is a tag or a value.
    return LerDocumento(SemComentarios(AXML.toString()));
}

// The tag reader sees plain tag names, without the NF-e namespace: blanked in the document
// itself where it can be, else left out of a copy.
bool NotaFiscal::LerDocumento(QString documento, TMemoriaDaLeitura* memoria) {
    xmlOriginal_.clear();
    xmlAssinado_.clear();
    espacosDeNomes_.clear();
    QString lido;
    if (std::optional<std::vector<qsizetype>> posicoes = ApagarEspacosDeNomes(documento)) {
        espacosDeNomes_ = std::move(*posicoes);
        lido = documento;
    } else {
        lido = SemOcorrencias(documento, EspacoDeNomes());
    }
    fonte_ = std::move(documento);
    TNFeR leitor(nfe_);
    leitor.LimitarMemoria(memoria);
    leitor.Leitor().SetArquivo(lido);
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

void RecusarNFCe(const TNFe& nfe) {
    if (nfe.Ide.modelo == 65)
        throw EKvNFeException(QStringLiteral("DANFE NFC-e não implementado: a nota %1 é uma "
                                             "NFC-e (modelo 65) e não foi impressa.")
                                  .arg(nfe.Ide.nNF));
}

void TNotasFiscais::Imprimir() {
    VerificarDANFE();
    for (const std::unique_ptr<NotaFiscal>& nota : notas_)
        RecusarNFCe(nota->NFe());
    kvnfe_->DANFE()->ImprimirDANFE(nullptr);
}

bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFe) {
    if (AGerarNFe)
        throw EKvNFeException(QStringLiteral("GerarXML não implementado em: TNotasFiscais"));
    if (AXMLString.size() > TamanhoMaximo)
        throw EKvNFeException(
            QStringLiteral("XML com mais de 64 MiB: %1 caracteres").arg(AXMLString.size()));
    Carregar(SemComentarios(TextoDoXML(AXMLString)));
    return Count() > 0;
}

// A text of more documents than anyone prints at once is refused before any is read: each
// document's model takes some kilobytes, so a text of many tiny ones would otherwise take
// hundreds of times its own size.
std::vector<std::pair<qsizetype, qsizetype>> TNotasFiscais::Documentos(QStringView xml) {
    std::vector<std::pair<qsizetype, qsizetype>> documentos;
    Divisor divisor(xml);
    while (const std::optional<QStringView> documento = divisor.Proximo()) {
        if (documentos.size() == std::size_t(MaximoDocumentos))
            throw EKvNFeException(
                QStringLiteral(
                    "XML com mais de %1 documentos NF-e: carregue no máximo %1 de cada vez")
                    .arg(FormatarNumeroBrasil(MaximoDocumentos, QStringLiteral(",0"))));
        const qsizetype inicio = documento->data() - xml.data();
        documentos.emplace_back(inicio, inicio + documento->size());
    }
    return documentos;
}

void TNotasFiscais::Carregar(QString xml) {
    const std::vector<std::pair<qsizetype, qsizetype>> documentos = Documentos(xml);
    const QHash<QString, TCancelamentoNFe> cancelamentos = CancelamentosRegistrados(xml);
    // The models of a text may take ten times the text, or at least MemoriaMinimaDosDocumentos.
    TMemoriaDaLeitura memoria(std::max<qint64>(MemoriaMinimaDosDocumentos, 10 * xml.size()));
    for (const auto& [inicio, fim] : documentos) {
        memoria.Reservar(TMemoriaDaLeitura::Custo(sizeof(NotaFiscal)), u"NFe");
        NotaFiscal& nota = Add();
        try {
            // A text that is one document is handed over whole, not copied.
            if (documentos.size() == 1 && inicio == 0 && fim == xml.size())
                nota.LerDocumento(std::move(xml), &memoria);
            else
                nota.LerDocumento(xml.mid(inicio, fim - inicio), &memoria);
        } catch (...) {
            // A half-read document must not be printed or have its key stored.
            notas_.pop_back();
            throw;
        }
        AplicarCancelamento(nota.NFe(), cancelamentos);
    }
}

namespace {

// A file's text, decoded straight from its pages where the file can be mapped (no copy of
// its bytes is made), else from its bytes read.
QString TextoDoArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(
            TextoNativo(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(caminho)));
    const qint64 tamanho = arquivo.size();
    if (tamanho > TNotasFiscais::TamanhoMaximo)
        throw EKvNFeException(QStringLiteral("Arquivo com mais de 64 MiB: %1").arg(caminho));
    if (tamanho > 0) {
        if (uchar* paginas = arquivo.map(0, tamanho)) {
            const QString texto = TextoSemComentariosDosBytes(
                QByteArrayView(reinterpret_cast<const char*>(paginas), tamanho));
            arquivo.unmap(paginas);
            return texto;
        }
    }
    const QByteArray bytes = arquivo.read(TNotasFiscais::TamanhoMaximo + 1);
    if (bytes.size() > TNotasFiscais::TamanhoMaximo)
        throw EKvNFeException(QStringLiteral("Arquivo com mais de 64 MiB: %1").arg(caminho));
    return TextoSemComentariosDosBytes(bytes);
}

} // namespace

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe) {
    QString texto = TextoDoArquivo(CaminhoArquivo);
    const int antes = Count();
    // Documents read before a failing one keep the file's name too.
    const auto nomear = [&] {
        for (int i = antes; i < Count(); ++i)
            GetItem(i).SetNomeArq(CaminhoArquivo);
    };
    try {
        if (AGerarNFe)
            throw EKvNFeException(QStringLiteral("GerarXML não implementado em: TNotasFiscais"));
        Carregar(std::move(texto));
    } catch (...) {
        nomear();
        throw;
    }
    nomear();
    return Count() > 0;
}
