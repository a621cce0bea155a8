// The INI reader on any file content, as the connection settings, the printer settings, the
// USB ID file and the server's settings are read: every section and key it lists is found
// again and read in every type, and an edit is found where it was written. The printer's
// settings given as INI text (with "\x" escapes) go through the same reader.
#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_ansi.h"
#include "posprinter/util/kvutil_ini.h"
#include "tests/fuzz/common/fuzz_common.h"

namespace {

void LerTudo(const IniFile& ini) {
    for (const QString& secao : ini.sections()) {
        Exigir(ini.sectionExists(secao), "uma seção listada não é achada");
        for (const auto& [chave, valor] : ini.sectionValues(secao))
            Exigir(ini.readString(secao, chave, QString()) == valor,
                   "a seção lida inteira difere da chave lida sozinha");
        for (const QString& chave : ini.sectionKeys(secao)) {
            Exigir(ini.valueExists(secao, chave), "uma chave listada não é achada");
            ini.readString(secao, chave, QString());
            ini.readInteger(secao, chave, 0);
            ini.readFloat(secao, chave, 0);
            ini.readBool(secao, chave, false);
        }
    }
}

void Editar(IniFile& ini) {
    const QString secao = QStringLiteral("ZZ_FUZZ");
    const QString chave = QStringLiteral("Chave");
    ini.writeString(secao, chave, QStringLiteral("valor"));
    Exigir(ini.readString(secao.toLower(), chave.toUpper(), QString()) == u"valor",
           "o valor gravado não é lido de volta");
    const qsizetype chaves = ini.sectionKeys(secao).size();
    ini.deleteKey(secao, chave);
    Exigir(ini.sectionKeys(secao).size() == chaves - 1, "a chave apagada ainda está lá");
    const QStringList secoes = ini.sections();
    if (!secoes.isEmpty()) {
        ini.eraseSection(secoes.first());
        Exigir(ini.sections().size() < secoes.size(), "a seção apagada ainda está lá");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = EntradaFuzz(data, size);
    IniFile ini;
    ini.setBytes(bytes);
    LerTudo(ini);
    Editar(ini);
    const QString texto = AnsiParaTexto(bytes);
    if (PareceIni(texto)) {
        IniFile doTexto;
        AceitaOuRecusa([&] { CarregarIni(texto, doTexto); });
        LerTudo(doTexto);
    }
    return 0;
}
