#pragma once
// Routines of the utility library about the running program and the machine: the program's
// title and its one way out, the file version our build embeds in the executable, a file's
// date as users see it, the operating system's name, and the OK/Cancel question.
#include <QByteArray>
#include <QString>

// "Tolbrin - Zarazorede Win": the application's title, also the default error box's.
const QString& TituloAplicacao();

// Tells the application to terminate and ends the process at once with exit code 0, without
// waiting for forms, the data module or the connection.
[[noreturn]] void TerminaPrograma();

// The build writes the executable's version into its bytes as this marker (see main.cpp);
// VersaoArquivo finds it. Used only where the marker is meant to be stored.
#define ZZ_MARCA_VERSAO(versao) "<<ZZ_VERSAO_ARQUIVO=" versao ">>"

// The version a file carries as "%d.%d.%d.%d" (major, minor, release, build); "1.0.0" when
// the file cannot be read or carries no well-formed marker.
QString VersaoArquivo(const QString& arquivo);
// The marker for a version, as the build stores it (for tools and tests that make files).
QByteArray MarcaVersao(const QString& versao);

// The connection settings file beside the executable (see LerParamCfg).
QString ArquivoParametros();

// The running executable's full path.
QString ArquivoDoPrograma();

// The date and time the file was last written, in the short date and long time format
// ("dd/mm/yyyy hh:nn:ss"); empty when the file does not exist.
QString DataHoraArquivo(const QString& arquivo);

// The operating system's name, version and kernel, joined by " - ".
QString VersaoWindows();

// Asks an OK/Cancel question in the confirmation window; true only for OK.
bool Questionar(const QString& Titulo, const QString& Mensagem);
