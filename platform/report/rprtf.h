#pragma once
// The RTF renderer: prepared pages as a Rich Text document, each text line in a frame at its
// page position, rules and frames as drawing objects, pictures inline in frames, one section
// per page.
#include "platform/report/rppage.h"

#include <QByteArray>
#include <QList>
#include <QString>

QByteArray renderRtf(const QList<PreparedPage>& pages);
// Writes the RTF file; throws Exception when it cannot be written.
void writeRtfFile(const QList<PreparedPage>& pages, const QString& fileName);
