#pragma once
// Calendar routines over TDateTime and the date and time formatting of receipts and DANFEs
// ("DD/MM/YYYY", "DD/MM/YYYY hh:nn:ss" and the masks of kvutil_dataformato.h). Conversion
// failures raise EConvertError (kvutil_erros.h).
#include "posprinter/util/kvdatetime.h"

#include <QDateTime>
#include <QString>

struct TPartesDataHora {
    int ano = 1899;
    int mes = 12;
    int dia = 30;
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    int milissegundo = 0;
};

// Years 1 to 9999; false for a date or time that does not exist.
bool TentarCodificarData(int ano, int mes, int dia, TDateTime& resultado);
bool TentarCodificarHora(int hora, int minuto, int segundo, int milissegundo, TDateTime& resultado);
bool TentarCodificarDataHora(const TPartesDataHora& partes, TDateTime& resultado);
TDateTime CodificarData(int ano, int mes, int dia);
TDateTime CodificarHora(int hora, int minuto, int segundo = 0, int milissegundo = 0);
TDateTime CodificarDataHora(const TPartesDataHora& partes);
// To the millisecond, rounded (23:59:59.9996 is midnight of the next day).
TPartesDataHora DecodificarDataHora(TDateTime valor);
// 1 for Sunday to 7 for Saturday.
int DiaDaSemana(TDateTime valor);
bool AnoBissexto(int ano);
int DiasNoMes(int ano, int mes);

TDateTime DataHoraAtual();
// Local date and time both ways; an invalid QDateTime is 0 and 0 is 30/12/1899 00:00.
TDateTime DataHoraDeQDateTime(const QDateTime& valor);
QDateTime QDateTimeDeDataHora(TDateTime valor);

// An empty mask means "DD/MM/YYYY hh:nn:ss"; the separators are "/" and ":" always.
QString FormatarDataHora(TDateTime valor, const QString& mascara = QString());
// The date only; an empty mask means "DD/MM/YYYY".
QString FormatarData(TDateTime valor, const QString& mascara = QString());
// "yyyymmddhhnnss".
QString DataHoraCompacta(TDateTime valor);
// Trimmed; ".", "-" and "/" become the date separator, ":" the time separator.
QString TrocarSeparadoresDataHora(const QString& texto, QChar separadorData, QChar separadorHora);
// A date, a date and time, or a time, in the order of the format's date part ("dd/mm/yyyy"
// when none is given) and with the separator it uses. "0" and "" give 0.
TDateTime TextoParaDataHora(const QString& texto, const QString& formato = QString());
// "yyyymmddhhnnss" read back; 0 when it is not a valid date and time.
TDateTime TextoCompactoParaDataHora(const QString& texto);
