#pragma once
// Routines of the utility library about the running program and the machine: the program's
// title and its one way out, the file version our build embeds in the executable, a file's
// date as users see it, the operating system's name, and the OK/Cancel question.
#include <QByteArray>
#include <QString>

#include <optional>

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

// Compares two versions number by number ("1.10" comes after "1.9"; a missing number counts
// as 0, so "1.0.0" and "1.0.0.0" are the same version): negative when `a` is older, 0 when
// they are the same, positive when `a` is newer. Empty when either is not decimal numbers
// joined by ".".
std::optional<int> ComparaVersoes(const QString& a, const QString& b);

// Writes a file the program carries compiled in (a resource path) to `arquivo`, whole or not
// at all; false when it could not be written, which only goes to the log: the caller goes on
// with the compiled-in copy.
bool GravaRecurso(const QString& recurso, const QString& arquivo);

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
