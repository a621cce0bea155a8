#pragma once
// The alignment blocks of the tag language: the decoded content laid out in the line's width,
// padded with blanks on the left, on the right or on both sides. Only what prints takes room:
// each character counts with the width of the font it prints in, command sequences count
// nothing, and a UTF-8 character counts once. A content wider than the line wraps onto as many
// aligned lines as it needs, at a blank where it can; a command sequence is never split, and
// neither is a multi-byte UTF-8 character.
#include "posprinter/models/kvposprinter_tipos.h"
#include "posprinter/tags/kvtagprocessor.h"

#include <QByteArray>

// Where a block is laid out.
struct TKvLinhaAlinhamento {
    double Largura = 48;         // the line's width, in characters of the normal font
    double LarguraInicial = 1.0; // the character width in effect where the block begins
    QByteArray Quebra = "\n";    // the printer's line feed between wrapped lines
};

// `trechos` describe `conteudo` (commands and text, each with its character width); when they
// do not cover it, the whole content counts as text in the block's initial width. `utf8` says
// the text is UTF-8. The pieces of the result come back in `trechosResultado` when given.
QByteArray AlinharBloco(const QByteArray& conteudo, const TKvTrechos& trechos,
                        const TKvLinhaAlinhamento& linha, TKvPosTipoAlinhamento alinhamento,
                        bool utf8, TKvTrechos* trechosResultado = nullptr);
