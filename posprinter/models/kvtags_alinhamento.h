#pragma once
// The alignment blocks of the tag language: the decoded content padded with blanks to the
// column count, on the left, on the right or on both sides. The width counts bytes, command
// sequences included. A content longer than the width loses printable text only: a command
// sequence is never cut (it stays whole, also when it lies past the width, so the printer
// keeps the state the text asked for) and neither is a multi-byte UTF-8 character.
#include "posprinter/models/kvposprinter_tipos.h"
#include "posprinter/tags/kvtagprocessor.h"

#include <QByteArray>

// `trechos` describe `conteudo` (commands and text); when they do not cover it, the whole
// content counts as text. `utf8` says the text is UTF-8. The pieces of the result come back in
// `trechosResultado` when given.
QByteArray AlinharBloco(const QByteArray& conteudo, const TKvTrechos& trechos, qsizetype colunas,
                        TKvPosTipoAlinhamento alinhamento, bool utf8,
                        TKvTrechos* trechosResultado = nullptr);
