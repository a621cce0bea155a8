#pragma once
// Folders. Paths end in "/" on this platform; a path that already ends in "\" (as written
// on the Windows installations) is taken as ending in a separator too.
#include <QString>

// Trimmed, with "/" appended when it does not end in a separator; empty stays empty.
QString PastaComBarra(const QString& pasta);

// The folder of the running executable, ending in "/": where the settings files, the USB ID
// database and the PDF folder are looked for. Tests point it elsewhere with
// DefinirPastaDoPrograma.
QString PastaDoPrograma();
// Makes PastaDoPrograma answer this folder; an empty text restores the executable's folder.
void DefinirPastaDoPrograma(const QString& pasta);
