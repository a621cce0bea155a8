// The DANFE side of the two-way link with the NF-e component: the writer that accepts any
// component and the collection the print operations and the PDF folder read.
#include "nfe/danfe/kvdanfe_dfereport.h"

#include "posprinter/util/kvutil_data.h"
#include "posprinter/util/kvutil_pasta.h"
#include "posprinter/util/kvutil_testes.h"

void TKvDFeDANFeReport::SetKvNFe(QObject* Value) {
    auto* kvnfe = dynamic_cast<TKvNFe*>(Value);
    if (Value && !kvnfe)
        throw EKvNFeException(QStringLiteral("KvDANFE.NFE deve ser do tipo TKvNFe"));
    TKvVinculoDANFe::SetKvNFe(kvnfe);
}

QList<const TNFe*> TKvDFeDANFeReport::NotasDoKvNFe() const {
    QList<const TNFe*> notas;
    if (!KvNFe())
        return notas;
    TNotasFiscais& colecao = KvNFe()->NotasFiscais();
    for (int i = 0; i < colecao.Count(); ++i)
        notas << &colecao.Items(i).NFe();
    return notas;
}

// The folder of the first loaded note: its issuer, its model's literal and the month of its
// issue, one folder each.
QString TKvDFeDANFeReport::SepararPathPDF(const QString& aPath) const {
    if (!KvNFe() || KvNFe()->NotasFiscais().Count() == 0)
        return aPath;
    const TNFe& nfe = KvNFe()->NotasFiscais().Items(0).NFe();
    const QString literal = nfe.Ide.modelo == 65 ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    return PastaComBarra(aPath) + SomenteDigitos(nfe.Emit.CNPJCPF) + u'/' + literal + u'/' +
           FormatarData(nfe.Ide.dEmi, QStringLiteral("YYYYMM")) + u'/';
}
