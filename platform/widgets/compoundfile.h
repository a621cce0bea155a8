#pragma once
// An OLE2 compound file (the container of Excel 97-2003 workbooks) holding one stream.
// Version 3, 512-byte sectors; the stream is padded to 4096 bytes so it never lives in the
// mini stream, and the sector table grows extension sectors for files past 7 MB.
#include <QByteArray>
#include <QString>

QByteArray compoundFileWithStream(const QString& streamName, QByteArray stream);
