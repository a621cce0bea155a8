#pragma once
// Date-time masks and text-to-date conversion with given regional settings.
//
// Masks (letters in either case): d, dd day; ddd, dddd short and long day name; ddddd,
// dddddd the short and long date formats; m, mm month (minutes when it follows an h or hh);
// mmm, mmmm short and long month name; yy, yyyy year; h, hh hour (12-hour when am/pm
// follows); n, nn minute; s, ss second; z, zzz milliseconds; t, tt the short and long time
// formats; c the short date and the long time (when not midnight); am/pm, a/p, ampm; "/" the
// date separator, ":" the time separator; text in quotes and any other character as it stands.
#include "posprinter/util/kvdatetime.h"
#include "posprinter/util/kvutil_regional.h"

#include <QString>

QString FormatarDataHoraComMascara(TDateTime valor, const QString& mascara,
                                   const TFormatoRegional& formato);

// Date in the order of the settings' short date format with its date separator (two numbers:
// the current year; a two-digit year within the century window), then an optional time
// h[:n[:s[<decimal separator>z]]] with an optional AM/PM before or after; or a time alone.
// Blanks around the parts are allowed, anything else raises EConvertError.
TDateTime ConverterTextoParaDataHora(const QString& texto, const TFormatoRegional& formato);
bool TentarConverterTextoParaDataHora(const QString& texto, const TFormatoRegional& formato,
                                      TDateTime& resultado);
