#pragma once
// The program's localizer: Brazilian Portuguese texts for the interface components, read
// from "TradDev.ini". The section named after the locale ("[1046]") holds the texts our grid
// and dialogs ask for by name; the sections "[1046.<context>]" translate the interface
// library's own texts (file dialog, standard buttons, edit menus) by their original text.
// Once active with a locale, it answers Qt's translation requests for the whole program, with
// Qt's own translations of that locale (Debian's qt6-translations-l10n) behind it for the texts
// the file does not name, and gives the report engine its window texts.
#include <QHash>
#include <QLocale>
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
    // Adds the texts of an INI file of this form, over those read before.
    void LeTextos(const QString& arquivo);
    void Instala(bool instalar);
    void CarregaTraducoesQt();

    QString fileName_;
    bool active_ = false;
    int locale_ = 0;
    bool instalado_ = false;
    QHash<QString, QString> nomeados_;
    QHash<QString, QHash<QString, QString>> contextos_;
    QTranslator traducoesQt_;
    QLocale localeAnterior_;
};

// The program's own copy of the texts (a resource), written out as "TradDev.ini" when the
// file is missing and read under it, so that texts newer than the file still reach the user.
QString RecursoTraducao();

// Before the application object exists: the dates Qt's own dialogs show (the file dialogs'
// modification dates) in Brazilian form, whatever the machine's regional settings; the
// program's own texts never take the machine's locale.
void PreparaDatasDoSistema();

// The localizer in use (the main window's), or nullptr before it exists.
TLocalizador* LocalizadorAtual();
// A named text from the localizer in use, or `padrao`.
QString TextoLocalizado(const QString& nome, const QString& padrao);
// A grid's own texts from the localizer.
void LocalizaGrade(GridView& grade);
// The report engine's window texts from the localizer (its own where the file names none).
void LocalizaRelatorios();
