#pragma once
// The document collection of the NF-e component: turns a text or a file holding one or more
// NF-e documents, bare (NFe) or inside their authorisation wrapper (nfeProc, or the older
// procNFe), into one NotaFiscal per document, in the order they come. Loading appends;
// Clear empties the collection.
#include "nfe/model/kvnfe_configuracoes.h"
#include "nfe/model/kvnfe_model.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class TKvNFe;
class TMemoriaDaLeitura;
class TNotasFiscais;

// One loaded document.
class NotaFiscal {
public:
    // A new document with the defaults of the owning component's settings and DANFE.
    explicit NotaFiscal(TNotasFiscais& colecao);
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe& NFe() { return nfe_; }
    const TNFe& NFe() const { return nfe_; }

    // The document's XML as loaded, always with a UTF-8 declaration in front (its UTF-8
    // bytes carried one a character when it had to be given one).
    const QString& XMLOriginal() const;
    // Stores the text and sets XMLAssinado.
    void SetXMLOriginal(const QString& valor);
    // XMLOriginal when it holds a signature, else empty.
    const QString& XMLAssinado() const;
    // The file the document came from; empty for documents loaded from text.
    const QString& NomeArq() const { return nomeArq_; }
    void SetNomeArq(const QString& valor) { nomeArq_ = valor; }

    // Stores the text as XMLOriginal and reads it into NFe(); true when it returns. The
    // reader's failures propagate (the model keeps what was read before them).
    bool LerXML(QStringView AXML);

    // True when the text, in lower case, holds "<signature".
    static bool TemAssinaturaXML(const QString& texto);

private:
    friend class TNotasFiscais;
    // Reads a decoded document without comments (LerXML for the collection, which has
    // prepared its text already), and keeps it to make XMLOriginal from when first asked.
    // The document is taken over: its namespace declarations are blanked in place. What its
    // model takes is charged to `memoria` (none: no limit beyond the layout's).
    bool LerDocumento(QString documento, TMemoriaDaLeitura* memoria = nullptr);
    // Stores XMLOriginal as given and sets XMLAssinado.
    void GuardarXML(const QString& original);
    void CompletarXML() const;

    const TConfiguracoesNFe& configuracoes_;
    TNFe nfe_;
    mutable QString xmlOriginal_;
    mutable QString xmlAssinado_;
    mutable QString fonte_;                 // the document as read; null once XMLOriginal is made
    std::vector<qsizetype> espacosDeNomes_; // where fonte_ had its namespace declarations
    QString nomeArq_;
};

// A consumer invoice (NFC-e, model 65) has a DANFE of a layout of its own, which this system
// does not print: every print refuses one (EKvNFeException naming the note) before anything
// is printed or written.
void RecusarNFCe(const TNFe& nfe);

class TNotasFiscais {
public:
    // Texts and files larger than this are refused before anything is read.
    static constexpr qsizetype TamanhoMaximo = qsizetype(64) * 1024 * 1024;
    // Texts holding more documents than this are refused before any is read.
    static constexpr int MaximoDocumentos = 10000;
    // The memory the documents read from one text may take, at least: beyond it a text may
    // take ten times its own size. A text whose notes would need more (thousands of notes of
    // nearly empty items) is refused at the note that passes it.
    static constexpr qint64 MemoriaMinimaDosDocumentos = qint64(64) * 1024 * 1024;

    // AOwner must be a TKvNFe: anything else raises EKvNFeException.
    explicit TNotasFiscais(QObject* AOwner);
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;
    ~TNotasFiscais();

    TKvNFe& KvNFe() const { return *kvnfe_; }
    const TConfiguracoesNFe& Configuracoes() const;

    NotaFiscal& Add();
    int Count() const { return static_cast<int>(notas_.size()); }
    // The document at the 0-based index; EListError outside 0 to Count - 1.
    NotaFiscal& GetItem(int Index) const;
    NotaFiscal& Items(int Index) const { return GetItem(Index); }
    NotaFiscal& operator[](int Index) const { return GetItem(Index); }
    void Clear() { notas_.clear(); }
    QString GetNamePath() const { return QStringLiteral("NotaFiscal"); }

    // Hands every loaded document to the linked DANFE component. A consumer invoice (NFC-e,
    // model 65), whose DANFE has a layout of its own, is refused (EKvNFeException) before
    // anything is printed.
    void Imprimir();
    // EKvNFeException "Componente DANFE não associado." without a linked DANFE.
    void VerificarDANFE() const;

    // Splits the text into documents and reads each into a new NotaFiscal; true when the
    // collection then holds at least one document (counting earlier loads). The text is the
    // bytes of the XML one a character (as read from a file or a stored column) or text
    // already decoded: a UTF-8 declaration, a UTF-8 byte-order mark or no declaration at all
    // means UTF-8, each byte that is not valid UTF-8 reading as "?" (a text with no valid
    // multi-byte sequence at all reads as Windows-1252); another declared encoding keeps the
    // characters as they are. Comments and processing instructions are left out wherever
    // they stand. A text of more than MaximoDocumentos documents raises EKvNFeException
    // before anything is read. A document that fails to read is removed before the failure
    // propagates; the documents in front of it stay loaded. Generating the XML again from
    // the model is not available: AGerarNFe true raises EKvNFeException.
    bool LoadFromString(const QString& AXMLString, bool AGerarNFe = false);
    // The same for the whole file's bytes; the documents it adds get its name as NomeArq.
    // A file that cannot be read raises Exception, one over 64 MiB EKvNFeException.
    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe = false);

private:
    // Reads the documents of a decoded text without comments (a commented-out end tag must
    // not end a document either); a text of one document is read in place.
    void Carregar(QString xml);
    // The documents of a decoded text as [start, end) ranges; EKvNFeException when there are
    // more than MaximoDocumentos.
    static std::vector<std::pair<qsizetype, qsizetype>> Documentos(QStringView xml);

    TKvNFe* kvnfe_;
    std::vector<std::unique_ptr<NotaFiscal>> notas_;
};
