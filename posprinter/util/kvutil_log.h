#pragma once
// Files and logs: writing bytes to a file, appending log lines, listing the files that
// match a mask, and the version a Windows library or program declares.
#include "posprinter/util/kvdatetime.h"
#include "posprinter/util/kvexception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A file that cannot be created, opened, locked or written.
class EKvArquivo : public Exception {
public:
    using Exception::Exception;
};

// Writes bytes to a file, replacing it or appending to it, with CR LF after them when
// asked. An empty name does nothing, and so do empty bytes on a file that exists. The
// file's folder is created first when asked and the file is new. While the file is open
// other writers are shut out; a writer that finds it taken fails.
void EscreverArquivo(const QString& arquivo, const QByteArray& bytes, bool anexar, bool criarPasta,
                     bool quebraLinha);

// The file replaced by the bytes.
void GravarArquivo(const QString& arquivo, const QByteArray& bytes, bool criarPasta = false);

// Appends the bytes and CR LF to a log file; with traduzir, unprintable bytes are written
// as "[ESC]", "[LF]", "[200]". A line that cannot be written is lost without a message.
void AnexarLinhaLog(const QString& arquivo, const QByteArray& linha, bool traduzir = false);

// A log line of the printer and its ports: "-- ", the moment as "dd/mm hh:nn:ss:zzz", the
// separator (" " or " - ", as each log writes it) and the text.
QByteArray LinhaLogDatada(const QByteArray& texto, const QByteArray& separador, TDateTime momento);
// The same at the current time.
QByteArray LinhaLogDatada(const QByteArray& texto, const QByteArray& separador);

// How ListarArquivos orders the entries.
constexpr int kOrdemDoSistema = 0;
constexpr int kOrdemPorNome = 2; // by folder and name, ignoring case
constexpr int kOrdemPorData = 1; // by last-write time
constexpr int kOrdemDescendente = 2;

// Fills the list with the entries (files and folders, hidden ones too) that match a mask
// such as "/var/log/pos*.log", with the mask's folder in front of each name when comPasta.
void ListarArquivos(const QString& mascara, QStringList& lista, bool comPasta = true,
                    int tipoOrdem = kOrdemDoSistema, int direcao = 1);

// True when some entry matches the mask.
bool ExisteArquivoMascara(const QString& mascara);

// The file version a Windows program or library declares in its version resource, as
// "major.minor.release.build"; empty for a file without one.
QString VersaoInfoArquivo(const QString& arquivo);
