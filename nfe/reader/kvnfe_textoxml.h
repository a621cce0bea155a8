#pragma once
// The text of an NF-e XML before it is split into documents: its bytes decoded (UTF-8 unless
// another encoding is declared), and its comments and processing instructions taken out, so
// that nothing inside them is ever read as a tag or a value.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The text of an XML file's bytes: a UTF-8 declaration (which goes), a UTF-8 byte-order
// mark or no declared encoding at all mean UTF-8 (as XML defines); another declared encoding
// means the bytes are read through the ANSI page.
QString TextoDosBytes(QByteArrayView bytes);

// TextoDosBytes without comments and processing instructions: the bytes, a half of the
// characters' size, tell whether there are any to take out.
QString TextoSemComentariosDosBytes(QByteArrayView bytes);

// The text handed to the collection as its characters: the bytes of the XML one a character
// (read as TextoDosBytes reads them), or, with a character off the ANSI page, a text decoded
// already (which only loses a UTF-8 declaration).
QString TextoDoXML(const QString& entrada);

// The text without its comments ("<!--" to "-->") and processing instructions ("<?" to "?>"),
// wherever they stand; CDATA sections are kept as written. An unclosed comment or
// instruction runs to the end of the text. The text itself, without a copy, when it has none.
QString SemComentarios(QString texto);
