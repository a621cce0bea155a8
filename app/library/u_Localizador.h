#pragma once
// The program's localizer: Brazilian Portuguese texts for the interface components, read
// from "TradDev.ini". The section named after the locale ("[1046]") holds the texts our grid
// and dialogs ask for by name; the sections "[1046.<context>]" translate the interface
// library's own texts (file dialog, standard buttons, edit menus) by their original text.
// Once active with a locale, it answers Qt's translation requests for the whole program.
#include <QHash>
#include <QTranslator>

class GridView;

class TLocalizador : public QTranslator {
    Q_OBJECT
public:
    explicit TLocalizador(QObject* parent = nullptr);
    ~TLocalizador() override;

    QString FileName() const { return fileName_; }
    void SetFileName(const QString& fileName);
    bool Active() const { return active_; }
    // Reads the file; inactive, the localizer answers nothing.
    void SetActive(bool active);
    int Locale() const { return locale_; }
    // Picks the locale's texts and installs the localizer into the application.
    void SetLocale(int locale);

    // A named text of the current locale, or `padrao` when the file has none.
    QString Texto(const QString& nome, const QString& padrao) const;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

private:
    void Carrega();
    void Instala(bool instalar);

    QString fileName_;
    bool active_ = false;
    int locale_ = 0;
    bool instalado_ = false;
    QHash<QString, QString> nomeados_;
    QHash<QString, QHash<QString, QString>> contextos_;
};

// The localizer in use (the main window's), or nullptr before it exists.
TLocalizador* LocalizadorAtual();
// A named text from the localizer in use, or `padrao`.
QString TextoLocalizado(const QString& nome, const QString& padrao);
// A grid's own texts from the localizer.
void LocalizaGrade(GridView& grade);
