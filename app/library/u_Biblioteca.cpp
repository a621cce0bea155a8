/*
 * Reads and writes the parameters file. Each of the four connection values is stored as Base64 of
 * its ANSI bytes; the company name is read as plain text. A port override can also be set in place
 * of the fixed middleware port.
 */
#include "app/library/u_Biblioteca.h"

#include "posprinter/util/kvinifile.h"
#include "posprinter/util/kvutil_ansi.h"

namespace {

const char* const kConexaoKeys[] = {"IP", "BASE", "USUARIO", "SENHA"};

QString decoded(const IniFile& ini, const char* key) {
    const QString stored =
        ini.readString(QString::fromLatin1(kSecaoConexao), QString::fromLatin1(key), QString());
    // Base64 is ASCII, so Latin-1 gives back the stored bytes unchanged before decoding them as
    // ANSI text.
    return AnsiParaTexto(Base64Decodifica(stored.toLatin1()));
}

QString encoded(const QString& value) {
    return QString::fromLatin1(Base64Codifica(TextoParaAnsi(value)));
}

} // namespace

namespace {
int portaDefinida = 0;
} // namespace

int PortaDoServidor() {
    // Any value that is zero or negative falls back to kPort, so passing 0 restores the fixed
    // port.
    return portaDefinida > 0 ? portaDefinida : ConnectionSettings::kPort;
}

void DefinirPortaDoServidor(int porta) {
    portaDefinida = porta;
}

ConnectionSettings LerParamCfg(const QString& fileName) {
    const IniFile ini(fileName);
    ConnectionSettings s;
    s.ip = decoded(ini, "IP");
    s.base = decoded(ini, "BASE");
    s.usuario = decoded(ini, "USUARIO");
    s.senha = decoded(ini, "SENHA");
    s.empresa =
        ini.readString(QString::fromLatin1(kSecaoEmpresa), QStringLiteral("EMPRESA"), QString());
    return s;
}

void GravarParamCfg(const QString& fileName, const ConnectionSettings& settings) {
    IniFile ini(fileName);
    const QString values[] = {settings.ip, settings.base, settings.usuario, settings.senha};
    // Key i and value i pair up by position: IP, BASE, USUARIO, SENHA.
    for (int i = 0; i < 4; ++i)
        ini.writeString(QString::fromLatin1(kSecaoConexao), QString::fromLatin1(kConexaoKeys[i]),
                        encoded(values[i]));
    // The file holds the middleware login and the e-mail password: for its owner only.
    ini.save(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
