#pragma once
// INI files with Windows semantics: sections and keys compared without regard to case, the
// first matching key wins, blanks around keys and values trimmed, ";" starts a comment line,
// no escaping and no quoting. Edits keep every other line, comments included, in place.
#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// Writes the bytes as the file's whole new content through a temporary file beside it, which
// replaces the file only once it is complete: on any failure (full disk, no write access) the
// old file stays as it was and Exception names the file and the system's reason. The new file
// takes `permissions` when given, else those of the file it replaces (the default mode for a
// new one).
void SaveFileWhole(const QString& fileName, const QByteArray& bytes,
                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);

class IniFile {
public:
    IniFile() = default;
    // Loads the file when it exists; a missing file reads as empty and is created on save.
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return fileName_; }

    // Replaces the content with these lines (an in-memory INI, as loaded from text).
    void setLines(const QStringList& lines);
    QStringList lines() const { return lines_; }
    void setText(const QString& text);
    // Replaces the content with a file's bytes, read as the constructor reads them: UTF-8
    // after a byte-order mark or when valid UTF-8 holds a non-ASCII byte, Windows-1252 else.
    void setBytes(QByteArray bytes);

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    double readFloat(const QString& section, const QString& key, double def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList sectionKeys(const QString& section) const;
    // Every key of the section with the value readString gives it (the first line of a key
    // repeated), in the file's order, read in one pass.
    QList<QPair<QString, QString>> sectionValues(const QString& section) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    // Writes the lines back to the file (CR LF line ends, the encoding it was read in;
    // Windows-1252 for a new file) through SaveFileWhole: Exception when the file cannot be
    // written, and the old file whole.
    void save(std::optional<QFileDevice::Permissions> permissions = std::nullopt) const;

private:
    // Index of the section header line, -1 when absent.
    qsizetype findSection(const QString& section) const;
    // Index just past the section's last line.
    qsizetype sectionEnd(qsizetype header) const;
    // Index of the key's line inside the section, -1 when absent.
    qsizetype findKey(qsizetype header, const QString& key) const;

    QString fileName_;
    QStringList lines_;
    bool utf8_ = false;
    bool bom_ = false;
};
