/*
 * Keeps an INI file as its list of text lines and answers every read and write by scanning them:
 * findSection finds the first matching header, sectionEnd runs to the next header, and findKey
 * looks for the first matching key between the two. Writes replace, insert or remove single lines,
 * so comments, blanks and unknown lines stay where they were. setBytes records whether the file
 * was UTF-8 and carried a byte-order mark, and save uses those flags to encode the lines again,
 * with CR LF ends, before SaveFileWhole replaces the file.
 */
#include "posprinter/util/kvinifile.h"

#include "posprinter/util/kvutil_ansi.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include "posprinter/util/kvexception.h"

namespace {

// A header needs only a leading "[" and a "]" somewhere after it; sectionName keeps the text up to
// the first "]", trimmed, so "[ Geral ] x" names "Geral".
bool isSectionLine(const QString& trimmed) {
    return trimmed.startsWith(u'[') && trimmed.contains(u']');
}

QString sectionName(const QString& trimmed) {
    return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
}

bool isComment(const QString& trimmed) {
    return trimmed.startsWith(u';');
}

// The key of a "key=value" line, or a null string for lines that are not one.
QString keyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t) || isSectionLine(t))
        return {};
    // Only lines holding "=" are keys; the key is the trimmed text before the first "=".
    const qsizetype eq = t.indexOf(u'=');
    return eq < 0 ? QString() : t.left(eq).trimmed();
}

// Everything after the first "=", trimmed: "a = b=c " gives "b=c". Callers pass only lines keyOf
// accepted, so "=" is present.
QString valueOf(const QString& line) {
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

} // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
    QFile f(fileName);
    // A missing file leaves lines_ empty and both encoding flags false, so the first save writes
    // Windows-1252 without a mark; a file that exists but cannot be opened throws instead.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw Exception("Não foi possível ler " + fileName);
    setBytes(f.readAll());
}

void IniFile::setBytes(QByteArray bytes) {
    // Reset first so a second setBytes on the same object does not keep the previous content's
    // encoding.
    utf8_ = bom_ = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bom_ = utf8_ = true;
        bytes.remove(0, 3);
    }
    QString text;
    if (!bom_) {
        // Files written by hand on this platform are UTF-8; those from the Windows
        // installations are ANSI. Valid UTF-8 with a non-ASCII byte decides.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = dec(bytes);
        bool ascii = true;
        for (char c : std::as_const(bytes))
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        // Pure ASCII reads the same either way and stays ANSI; bytes C3 A7 decode cleanly and set
        // utf8_, while a lone E7 is a decoding error and reads as the Windows-1252 "ç".
        utf8_ = !ascii && !dec.hasError();
        text = utf8_ ? asUtf8 : AnsiParaTexto(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    setText(text);
}

void IniFile::setText(const QString& text) {
    QString t = text;
    // CR LF, lone CR and LF all become one break; dropping the empty piece after a final break
    // keeps "a\n" as one line, so a load and save round trip does not add a blank line each time.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    lines_ = t.split(u'\n');
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
}

void IniFile::setLines(const QStringList& lines) {
    lines_ = lines;
}

qsizetype IniFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString t = lines_[i].trimmed();
        // Compared without case, and the first matching header wins; a later copy of the same
        // section is never read or written.
        if (isSectionLine(t) && sectionName(t).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    // A section runs to the next header or to the end, taking its comments and blank lines with
    // it.
    while (i < lines_.size() && !isSectionLine(lines_[i].trimmed()))
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype header, const QString& key) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString k = keyOf(lines_[i]);
        if (!k.isNull() && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const qsizetype h = findSection(section);
    if (h < 0)
        return def;
    const qsizetype k = findKey(h, key);
    return k < 0 ? def : valueOf(lines_[k]);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    QString v = readString(section, key, QString()).trimmed();
    bool ok = false;
    int n = 0;
    // A missing key gives a null string, which fails every parse and returns def; "$1F" and "0x1F"
    // both read as 31, "12" as decimal, and text such as "12a" returns def.
    if (v.startsWith(u'$'))
        n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero integer is true; text like "true" is not an integer, so it gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const {
    QString v = readString(section, key, QString()).trimmed();
    // A decimal comma is accepted: "1,5" reads as 1.5.
    v.replace(u',', u'.');
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString line = key + u'=' + value;
    qsizetype h = findSection(section);
    if (h < 0) {
        // A new section goes at the end, after a blank line unless the lines are empty or already
        // end in a blank.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_.append(QString());
        lines_.append(u'[' + section + u']');
        lines_.append(line);
        return;
    }
    const qsizetype k = findKey(h, key);
    if (k >= 0) {
        // The key's first line is replaced whole, in the caller's spelling and without spaces;
        // later duplicates stay.
        lines_[k] = line;
        return;
    }
    // After the section's last non-blank line, so the blank separating sections stays.
    qsizetype at = sectionEnd(h);
    // Backs up over blank lines at the section's end: with "[A]", "a=1", "", "[B]", sectionEnd
    // gives 3, the blank moves it to 2, and the key lands after "a=1". The bound at > h+1 keeps
    // the insert below the header.
    while (at > h + 1 && lines_[at - 1].trimmed().isEmpty())
        --at;
    lines_.insert(at, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const qsizetype h = findSection(section);
    return h >= 0 && findKey(h, key) >= 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const QString& l : lines_) {
        const QString t = l.trimmed();
        if (isSectionLine(t))
            out.append(sectionName(t));
    }
    return out;
}

QStringList IniFile::sectionKeys(const QString& section) const {
    QStringList out;
    const qsizetype h = findSection(section);
    if (h < 0)
        return out;
    const qsizetype end = sectionEnd(h);
    for (qsizetype i = h + 1; i < end; ++i) {
        const QString k = keyOf(lines_[i]);
        if (!k.isNull())
            out.append(k);
    }
    return out;
}

QList<QPair<QString, QString>> IniFile::sectionValues(const QString& section) const {
    QList<QPair<QString, QString>> out;
    const qsizetype h = findSection(section);
    if (h < 0)
        return out;
    // Keys are remembered lower-cased so a later "CHAVE" after "Chave" is skipped, matching
    // findKey's first-wins rule; sectionKeys lists every occurrence instead.
    QSet<QString> vistas;
    const qsizetype end = sectionEnd(h);
    for (qsizetype i = h + 1; i < end; ++i) {
        const QString k = keyOf(lines_[i]);
        if (k.isNull() || vistas.contains(k.toLower()))
            continue;
        vistas.insert(k.toLower());
        out.append({k, valueOf(lines_[i])});
    }
    return out;
}

void IniFile::eraseSection(const QString& section) {
    const qsizetype h = findSection(section);
    // Removes the header and every line up to the next header, comments and blanks included, for
    // the first section of that name only.
    if (h >= 0)
        lines_.remove(h, sectionEnd(h) - h);
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const qsizetype h = findSection(section);
    if (h < 0)
        return;
    const qsizetype k = findKey(h, key);
    // Only the key's first line goes; a duplicate below it becomes the value read next.
    if (k >= 0)
        lines_.removeAt(k);
}

void SaveFileWhole(const QString& fileName, const QByteArray& bytes,
                   std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile f(fileName);
    // Unbuffered: a write the disk cuts short shows here, where its error can be read (the
    // buffered flush at commit lets a short write pass).
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Set on the temporary file, so the content is never readable with a wider mode.
    ok = ok && (!permissions || f.setPermissions(*permissions));
    // write may take fewer bytes than asked, so the loop resumes where it stopped and ends at the
    // first call that writes nothing or fails. Empty bytes skip the loop and commit an empty file.
    for (qint64 escrito = 0; ok && escrito < bytes.size();) {
        const qint64 n = f.write(bytes.constData() + escrito, bytes.size() - escrito);
        ok = n > 0;
        escrito += n;
    }
    ok = ok && f.commit();
    if (!ok) {
        // The reason is taken before cancelWriting, which keeps the temporary file from replacing
        // the target.
        const QString reason = f.errorString();
        f.cancelWriting();
        throw Exception(QStringLiteral("Não foi possível gravar %1: %2").arg(fileName, reason));
    }
}

void IniFile::save(std::optional<QFileDevice::Permissions> permissions) const {
    QString text;
    for (const QString& l : lines_)
        text += l + QLatin1String("\r\n");
    // The ANSI conversion turns characters outside the page into a close letter or "?", so such a
    // file can lose characters a UTF-8 file keeps.
    QByteArray bytes = utf8_ ? text.toUtf8() : TextoParaAnsi(text);
    if (bom_)
        bytes.prepend("\xEF\xBB\xBF");
    SaveFileWhole(fileName_, bytes, permissions);
}
