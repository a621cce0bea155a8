// The start of the pass and the header and parties: infNFe, ide with its referenced
// documents, emit, avulsa, dest, retirada, entrega and autXML.
#include "nfe/reader/kvnfe_leitura.h"

#include "posprinter/util/kvexception.h"
#include "posprinter/util/kvutil_erros.h"
#include "posprinter/util/kvutil_numero.h"
#include "posprinter/util/kvutil_texto.h"

#include <algorithm>

namespace {

// Country code that LerEndereco stores when cPais reads as zero. LerLocal does not use it.
constexpr int CodigoPaisBrasil = 1058;

// True when the text holds at least one ASCII digit. An empty text gives false, so LerInfNFe
// refuses an empty Id just as it refuses a missing one.
bool TemDigito(const QString& texto) {
    return std::any_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// Checks before it charges. With limite_ 1000 and usada_ 800, a group of Custo(200) = 264 bytes
// would make 1064, so it is refused and usada_ stays at 800. The message names the items for
// "det", the notes for "NFe" and the tag itself for any other group.
void TMemoriaDaLeitura::Reservar(qint64 bytes, QStringView grupo) {
    if (usada_ + bytes > limite_) {
        const QString mensagem =
            grupo == u"det"
                ? QStringLiteral("XML com itens demais para o seu tamanho: notas de itens quase "
                                 "vazios não são carregadas")
            : grupo == u"NFe"
                ? QStringLiteral("XML com notas demais para o seu tamanho: notas "
                                 "quase vazias não são carregadas")
                : QStringLiteral("XML com grupos <%1> demais para o seu tamanho: notas de grupos "
                                 "quase vazios não são carregadas")
                      .arg(grupo.toString());
        throw Exception(TextoNativo(mensagem));
    }
    // Reached only when the bytes fit, so a refused reservation never counts against later ones.
    usada_ += bytes;
}

// A conversion failure is raised again with where it was and what was read, in front of the
// converter's own message. A negative number is refused too, while zero passes. Example: onde
// "Atributo nItem de <det>" and texto "-3" give "Atributo nItem de <det> com conteúdo inválido: -3
// (número negativo)".
int TNFeR::InteiroExigido(const QString& onde, const QString& texto) {
    int valor = 0;
    try {
        valor = TextoParaInteiro(texto);
    } catch (const EConvertError& e) {
        throw EConvertError(TextoNativo(
            QStringLiteral("%1 com conteúdo inválido: %2 (%3)").arg(onde, texto, e.message())));
    }
    if (valor < 0)
        throw EConvertError(TextoNativo(QStringLiteral("%1 com conteúdo inválido: %2 (número "
                                                       "negativo)")
                                            .arg(onde, texto)));
    return valor;
}

// The order matters. LerInfNFe sets the version that every VersaoMinima test reads, and LerIde
// fills Ide.tpNF before LerItens uses it for the IPI default. Failures leave by exception, so true
// is the only value returned, and the model keeps what the earlier steps read.
bool TNFeR::LerXml() {
    LerInfNFe();
    LerIde();
    LerEmit();
    LerAvulsa();
    LerDest();
    LerLocal(QStringLiteral("retirada"), nfe_.Retirada);
    LerLocal(QStringLiteral("entrega"), nfe_.Entrega);
    LerAutXML();
    LerItens();
    LerTotal();
    LerTransp();
    LerCobr();
    LerPag();
    LerInfIntermed();
    LerInfAdic();
    LerExporta();
    LerCompra();
    LerCana();
    LerInfRespTec();
    LerAssinatura();
    LerInfNFeSupl();
    LerProtNFe();
    return true;
}

void TNFeR::LerInfNFe() {
    // The whole text becomes the current group, so the attribute reads below search all of it.
    leitor_.SetGrupo(leitor_.Arquivo());
    // Without an infNFe element the first "Id=" of the text belongs to something else (the
    // protocol's): it must not become the note's key.
    if (leitor_.InicioDeTagNoArquivo(u"infNFe", 0) < 0)
        throw Exception(TextoNativo(QStringLiteral("Não encontrei o atributo: Id")));
    nfe_.infNFe.ID = leitor_.rAtributo(QStringLiteral("Id="), QStringLiteral("infNFe")).Texto();
    // An Id without a single digit is refused with the same message as a missing one.
    if (!TemDigito(nfe_.infNFe.ID))
        throw Exception(TextoNativo(QStringLiteral("Não encontrei o atributo: Id")));
    const QString versao =
        leitor_.rAtributo(QStringLiteral("versao="), QStringLiteral("infNFe")).Texto();
    // A versao that TextoParaNumeroPadrao maps to its fallback -1 is refused as missing, before
    // TextoParaNumero below converts it.
    if (TextoParaNumeroPadrao(versao, -1) == -1)
        throw Exception(TextoNativo(QStringLiteral("Não encontrei o atributo: versao")));
    nfe_.infNFe.SetVersao(TextoParaNumero(versao));
}

void TNFeR::LerIde() {
    // Without ide the header keeps its earlier values, and the referenced documents are not read
    // either.
    if (!Extrai(1, QStringLiteral("ide")))
        return;
    TIde& ide = nfe_.Ide;
    ide.cUF = Int(QStringLiteral("cUF"));
    ide.cNF = Int(QStringLiteral("cNF"));
    // A cNF that reads as zero is stored as -2 in its place.
    if (ide.cNF == 0)
        ide.cNF = -2;
    ide.natOp = Str(QStringLiteral("natOp"));
    ide.indPag = Codigo<TpcnIndicadorPagamento>(QStringLiteral("indPag"));
    ide.modelo = Int(QStringLiteral("mod"));
    ide.serie = Int(QStringLiteral("serie"));
    ide.nNF = Int(QStringLiteral("nNF"));
    // From layout 3 on, emission and exit carry date and time in one field each. Older layouts
    // give the dates and the exit hour apart, and at 3 and above hSaiEnt is left untouched.
    if (VersaoMinima(3)) {
        ide.dEmi = Data(QStringLiteral("dhEmi"), tcDatHor);
        ide.dSaiEnt = Data(QStringLiteral("dhSaiEnt"), tcDatHor);
    } else {
        ide.dEmi = Data(QStringLiteral("dEmi"));
        ide.dSaiEnt = Data(QStringLiteral("dSaiEnt"));
        ide.hSaiEnt = Data(QStringLiteral("hSaiEnt"), tcHor);
    }
    ide.tpNF = Codigo<TpcnTipoNFe>(QStringLiteral("tpNF"));
    // In older layouts idDest, indFinal and indPres (layout 3 and up) and indIntermed (layout 4
    // and up) keep whatever values the model already had.
    if (VersaoMinima(3))
        ide.idDest = Codigo<TpcnDestinoOperacao>(QStringLiteral("idDest"));
    ide.cMunFG = Int(QStringLiteral("cMunFG"));
    ide.tpImp = Codigo<TpcnTipoImpressao>(QStringLiteral("tpImp"));
    ide.tpEmis = Codigo<TpcnTipoEmissao>(QStringLiteral("tpEmis"));
    ide.cDV = Int(QStringLiteral("cDV"));
    ide.tpAmb = Codigo<TpcnTipoAmbiente>(QStringLiteral("tpAmb"));
    ide.finNFe = Codigo<TpcnFinalidadeNFe>(QStringLiteral("finNFe"));
    if (VersaoMinima(3)) {
        ide.indFinal = Codigo<TpcnConsumidorFinal>(QStringLiteral("indFinal"));
        ide.indPres = Codigo<TpcnPresencaComprador>(QStringLiteral("indPres"));
    }
    if (VersaoMinima(4))
        ide.indIntermed = Codigo<TindIntermed>(QStringLiteral("indIntermed"));
    ide.procEmi = Codigo<TpcnProcessoEmissao>(QStringLiteral("procEmi"));
    ide.verProc = Str(QStringLiteral("verProc"));
    ide.dhCont = Data(QStringLiteral("dhCont"), tcDatHor);
    ide.xJust = Str(QStringLiteral("xJust"));
    LerNFref();
}

// Every row reads from the whole NFref occurrence, so the inner fields are the first of
// their name in it.
void TNFeR::LerNFref() {
    // Cuts ide again so the NFref occurrences cut at level 2 lie inside it. At most 999 of them
    // are taken.
    Extrai(1, QStringLiteral("ide"));
    LerRepetido(2, GrupoRepetido(u"ide/NFref"), nfe_.Ide.NFref, [this](TNFrefCollectionItem& ref) {
        ref.refNFe = Esp(QStringLiteral("refNFe"));
        // refNF and refNFP count as present only when their text is not blank, and only then are
        // their subfields read. refNFe and refCTe are taken as text either way.
        if (!Aparar(Esp(QStringLiteral("refNF"))).isEmpty()) {
            ref.RefNF.cUF = Int(QStringLiteral("cUF"));
            ref.RefNF.AAMM = Esp(QStringLiteral("AAMM"));
            ref.RefNF.CNPJ = Esp(QStringLiteral("CNPJ"));
            ref.RefNF.modelo = Int(QStringLiteral("mod"));
            ref.RefNF.serie = Int(QStringLiteral("serie"));
            ref.RefNF.nNF = Int(QStringLiteral("nNF"));
        }
        if (!Aparar(Esp(QStringLiteral("refNFP"))).isEmpty()) {
            ref.RefNFP.cUF = Int(QStringLiteral("cUF"));
            ref.RefNFP.AAMM = Esp(QStringLiteral("AAMM"));
            ref.RefNFP.CNPJCPF = CNPJCPF();
            ref.RefNFP.IE = Esp(QStringLiteral("IE"));
            // RefNFP keeps its model as the decimal text of the number, so a missing mod becomes
            // "0".
            ref.RefNFP.modelo = QString::number(Int(QStringLiteral("mod")));
            ref.RefNFP.serie = Int(QStringLiteral("serie"));
            ref.RefNFP.nNF = Int(QStringLiteral("nNF"));
        }
        ref.refCTe = Esp(QStringLiteral("refCTe"));
        // RefECF is filled in every occurrence, so its model comes from the same first mod of the
        // occurrence that refNF or refNFP read.
        ref.RefECF.modelo = Codigo<TpcnECFModRef>(QStringLiteral("mod"));
        ref.RefECF.nECF = Str(QStringLiteral("nECF"));
        ref.RefECF.nCOO = Str(QStringLiteral("nCOO"));
    });
}

void TNFeR::LerEmit() {
    if (!Extrai(1, QStringLiteral("emit")))
        return;
    TEmit& emitente = nfe_.Emit;
    // CNPJCPF reads from the current group, which is emit here.
    emitente.CNPJCPF = CNPJCPF();
    emitente.xNome = Str(QStringLiteral("xNome"));
    emitente.xFant = Str(QStringLiteral("xFant"));
    emitente.IE = Str(QStringLiteral("IE"));
    emitente.IEST = Str(QStringLiteral("IEST"));
    emitente.IM = Str(QStringLiteral("IM"));
    emitente.CNAE = Str(QStringLiteral("CNAE"));
    // A CRT that the code table lacks gives crtNaoListado and is kept as written in CRTEscrito.
    emitente.CRT = CodigoOuEscrito(QStringLiteral("CRT"), emitente.CRTEscrito, crtNaoListado);
    // emit is cut again so that enderEmit is looked for at level 2 inside it. Without enderEmit
    // the address keeps its earlier values.
    if (Extrai(1, QStringLiteral("emit")) && Extrai(2, QStringLiteral("enderEmit")))
        LerEndereco(emitente.EnderEmit);
}

// The issuer's and the recipient's address: Brazil when the country is missing.
void TNFeR::LerEndereco(TEnderecoNFe& endereco) {
    endereco.xLgr = Str(QStringLiteral("xLgr"));
    endereco.nro = Str(QStringLiteral("nro"));
    endereco.xCpl = Str(QStringLiteral("xCpl"));
    endereco.xBairro = Str(QStringLiteral("xBairro"));
    endereco.cMun = Int(QStringLiteral("cMun"));
    endereco.xMun = Str(QStringLiteral("xMun"));
    endereco.UF = Str(QStringLiteral("UF"));
    endereco.CEP = Int(QStringLiteral("CEP"));
    // cPais reads zero when it is missing or written as 0, and either way becomes
    // CodigoPaisBrasil. xPais falls back to "BRASIL" only when empty.
    endereco.cPais = Int(QStringLiteral("cPais"));
    if (endereco.cPais == 0)
        endereco.cPais = CodigoPaisBrasil;
    endereco.xPais = Str(QStringLiteral("xPais"));
    if (endereco.xPais.isEmpty())
        endereco.xPais = QStringLiteral("BRASIL");
    endereco.fone = Str(QStringLiteral("fone"));
}

void TNFeR::LerAvulsa() {
    if (!Extrai(1, QStringLiteral("avulsa")))
        return;
    TAvulsa& avulsa = nfe_.Avulsa;
    avulsa.CNPJ = Str(QStringLiteral("CNPJ"));
    avulsa.xOrgao = Str(QStringLiteral("xOrgao"));
    avulsa.matr = Str(QStringLiteral("matr"));
    avulsa.xAgente = Str(QStringLiteral("xAgente"));
    avulsa.fone = Str(QStringLiteral("fone"));
    avulsa.UF = Str(QStringLiteral("UF"));
    avulsa.nDAR = Str(QStringLiteral("nDAR"));
    avulsa.dEmi = Data(QStringLiteral("dEmi"));
    avulsa.vDAR = Moeda(QStringLiteral("vDAR"));
    avulsa.repEmi = Str(QStringLiteral("repEmi"));
    avulsa.dPag = Data(QStringLiteral("dPag"));
}

void TNFeR::LerDest() {
    TDest& dest = nfe_.Dest;
    // Without dest the recipient is taken as a non-contributor, and nothing else in it is changed.
    if (!Extrai(1, QStringLiteral("dest"))) {
        dest.indIEDest = inNaoContribuinte;
        return;
    }
    dest.CNPJCPF = CNPJCPF();
    // idEstrangeiro, indIEDest and IM exist from layout 3 on. Older layouts leave them as they
    // were, so indIEDest is not set to non-contributor there.
    if (VersaoMinima(3))
        dest.idEstrangeiro = Str(QStringLiteral("idEstrangeiro"));
    dest.xNome = Str(QStringLiteral("xNome"));
    if (VersaoMinima(3))
        dest.indIEDest = Codigo<TpcnindIEDest>(QStringLiteral("indIEDest"));
    dest.IE = Str(QStringLiteral("IE"));
    dest.ISUF = Str(QStringLiteral("ISUF"));
    if (VersaoMinima(3))
        dest.IM = Str(QStringLiteral("IM"));
    dest.Email = Str(QStringLiteral("email"));
    // The same re-cut as in LerEmit, here for enderDest.
    if (Extrai(1, QStringLiteral("dest")) && Extrai(2, QStringLiteral("enderDest")))
        LerEndereco(dest.EnderDest);
}

// Pick-up and delivery places keep a missing country as it is.
void TNFeR::LerLocal(const QString& tag, TLocalNFe& local) {
    if (!Extrai(1, tag))
        return;
    local.CNPJCPF = CNPJCPF();
    local.xNome = Str(QStringLiteral("xNome"));
    local.xLgr = Str(QStringLiteral("xLgr"));
    local.nro = Str(QStringLiteral("nro"));
    local.xCpl = Str(QStringLiteral("xCpl"));
    local.xBairro = Str(QStringLiteral("xBairro"));
    local.cMun = Int(QStringLiteral("cMun"));
    local.xMun = Str(QStringLiteral("xMun"));
    local.UF = Str(QStringLiteral("UF"));
    local.CEP = Int(QStringLiteral("CEP"));
    // A zero country code and an empty country name are kept here, unlike in LerEndereco.
    local.cPais = Int(QStringLiteral("cPais"));
    local.xPais = Str(QStringLiteral("xPais"));
    local.fone = Str(QStringLiteral("fone"));
    local.Email = Str(QStringLiteral("email"));
    local.IE = Str(QStringLiteral("IE"));
}

void TNFeR::LerAutXML() {
    // Takes up to 10 autXML groups at level 1, searched in the whole text. Each occurrence fills
    // only a CNPJ or CPF.
    LerRepetido(1, GrupoRepetido(u"autXML"), nfe_.autXML,
                [this](TautXMLCollectionItem& aut) { aut.CNPJCPF = CNPJCPF(); });
}
