#pragma once
// The utility unit of the application. Base64 (over the ANSI bytes of a text) lives with the
// other byte utilities; this unit reads and writes the connection settings file with it.
#include <QString>

#include "posprinter/util/kvutil_base64.h"

// Param.cfg beside the executable:
//   [CONEXAO]  IP, BASE, USUARIO, SENHA  Base64 of the Windows-1252 bytes of each value
//   [REGISTRO] EMPRESA                   the company name, plain text, never written here
struct ConnectionSettings {
    QString ip;      // host of the middleware server
    QString base;    // the database: "host|path", sent to the server as the welcome text
    QString usuario; // middleware login
    QString senha;   // middleware password
    QString empresa; // company name shown in the status bar and on reports

    // The file has no port: the middleware always listens on this one.
    static constexpr int kPort = 7002;
};

inline constexpr char kParamCfgFileName[] = "Param.cfg";
inline constexpr char kSecaoConexao[] = "CONEXAO";
inline constexpr char kSecaoEmpresa[] = "REGISTRO";

// A missing file or key reads as empty; a value that is not valid Base64 decodes to whatever
// bytes the decoding table gives.
ConnectionSettings LerParamCfg(const QString& fileName);

// The middleware's port: always ConnectionSettings::kPort; tests point it elsewhere (0 restores
// the fixed one), so they never reach a server that happens to run on the machine.
int PortaDoServidor();
void DefinirPortaDoServidor(int porta);

// Writes IP, BASE, USUARIO and SENHA (in this order) into CONEXAO, creating the file when
// missing and keeping everything else in it; the file is readable by its owner only (mode
// 0600). Throws Exception when it cannot be written, leaving the old file whole.
void GravarParamCfg(const QString& fileName, const ConnectionSettings& settings);

// ---- The application's own routines: the running program and the machine, the question
// window, the screen picture and JPEG helpers, the SQL and search-text routines (kept in units
// of their own).
#include "app/library/u_BibliotecaImagem.h"
#include "app/library/u_BibliotecaPreenche.h"
#include "app/library/u_BibliotecaSistema.h"
#include "app/library/u_BibliotecaTexto.h"
