/*
 * Reads and writes the connection settings in an INI file. The four CONEXAO keys go through
 * Windows-1252 and then Base64 when written, and back the same way when read, while the company
 * name in REGISTRO is read as plain text and never written. Each call opens its own IniFile over
 * the given path, so reading and writing share no state.
 */
#include "app/u_ParamConexao.h"

#include "posprinter/kvinifile.h"
#include "posprinter/kvutil_ansi.h"
#include "posprinter/kvutil_base64.h"
#include "posprinter/kvutil_pasta.h"

namespace {

const QString kConexao = QStringLiteral("CONEXAO");
const QString kRegistro = QStringLiteral("REGISTRO");
const QString kEmpresa = QStringLiteral("EMPRESA");

// A missing key reads as an empty string, which decodes to an empty value.
QString leCodificado(const IniFile& ini, const QString& chave) {
    return AnsiParaTexto(Base64Decodifica(ini.readString(kConexao, chave, QString()).toLatin1()));
}

void gravaCodificado(IniFile& ini, const QString& chave, const QString& valor) {
    ini.writeString(kConexao, chave, QString::fromLatin1(Base64Codifica(TextoParaAnsi(valor))));
}

} // namespace

QString ArquivoParametros() {
    return PastaDoPrograma() + QStringLiteral("Param.cfg");
}

ConfiguracaoConexao LeConfiguracaoConexao(const QString& arquivo) {
    const IniFile ini(arquivo);
    ConfiguracaoConexao configuracao;
    configuracao.ip = leCodificado(ini, QStringLiteral("IP"));
    configuracao.base = leCodificado(ini, QStringLiteral("BASE"));
    configuracao.usuario = leCodificado(ini, QStringLiteral("USUARIO"));
    configuracao.senha = leCodificado(ini, QStringLiteral("SENHA"));
    // EMPRESA is read without decoding because it is stored as plain text.
    configuracao.empresa = ini.readString(kRegistro, kEmpresa, QString());
    return configuracao;
}

// Only the four CONEXAO keys are written and `empresa` is ignored; nothing reaches the disk until
// save().
void GravaConfiguracaoConexao(const QString& arquivo, const ConfiguracaoConexao& configuracao) {
    IniFile ini(arquivo);
    gravaCodificado(ini, QStringLiteral("IP"), configuracao.ip);
    gravaCodificado(ini, QStringLiteral("BASE"), configuracao.base);
    gravaCodificado(ini, QStringLiteral("USUARIO"), configuracao.usuario);
    gravaCodificado(ini, QStringLiteral("SENHA"), configuracao.senha);
    ini.save();
}
