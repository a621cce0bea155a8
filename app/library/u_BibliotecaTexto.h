#pragma once
// Routines of the utility library that read SQL and search texts: what lies between two marks,
// the tables a SELECT names, SQL string literals, and whether a text is a date or a number
// under the regional settings (Brazilian: "dd/mm/yyyy", decimal comma).
#include "posprinter/util/kvdatetime.h"

#include <QString>
#include <QStringList>

// What follows the first `abre` in `texto` (the whole text when `abre` is absent), cut before
// the first `fecha` in that rest (the whole rest when `fecha` is absent). Case-sensitive; an
// empty mark is absent.
QString TextoEntre(const QString& texto, const QString& abre, const QString& fecha);

// The plain words between FROM and WHERE of a SELECT, upper-cased, sorted, each once, after the
// join keywords and the signs "=" and "<>" are blanked out and every word holding a "." is
// dropped. Besides the tables it keeps aliases and other plain words of join conditions, which
// name no table.
QStringList TabelasDoSQL(const QString& sql);

// The text as an SQL string literal: between single quotes, each quote inside doubled, so no
// text can end the literal early.
QString LiteralSQL(const QString& texto);

// True when the text is a date alone (no time) in the short date format of the regional
// settings, blanks around allowed; the date goes to `data` when given.
bool EhData(const QString& texto, TDateTime* data = nullptr);

// True when the text converts to a number with the regional settings (decimal comma, no
// thousands separators); only a conversion error counts as false.
bool EhNumero(const QString& texto);
