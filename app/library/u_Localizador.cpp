/*
 * Keeps the program's localizer: named texts and per-context translations read from INI files into
 * two hashes, with the localizer installed into the application together with Qt's own translator.
 * Each setter ends in Carrega, which clears both hashes, reads the compiled-in resource and then
 * the file, loads Qt's translations, installs or removes both translators and refreshes the report
 * texts. A file-level pointer holds the localizer last constructed, and the free functions look
 * named texts up through it, falling back to the caller's default.
 */
#include "app/library/u_Localizador.h"

#include "platform/report/rptexts.h"
#include "platform/widgets/gridview.h"
#include "posprinter/util/kvinifile.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Set by every constructor; a destructor clears it only while it still points at that localizer.
TLocalizador* atual = nullptr;

// Qt's name of a locale the localizer knows, or empty.
QString NomeLocaleQt(int locale) {
    // Only this locale has a Qt name; any other gives empty, so no Qt translation is loaded and
    // the default QLocale is left as it was.
    return locale == 1046 ? QStringLiteral("pt_BR") : QString();
}

// The text's current value is the fallback, so a name the file lacks leaves the text unchanged.
void Localiza(QString& texto, const char* nome) {
    texto = TextoLocalizado(QString::fromLatin1(nome), texto);
}

} // namespace

TLocalizador::TLocalizador(QObject* parent) : QTranslator(parent) {
    // A newer localizer takes over: the older one is no longer reached by TextoLocalizado.
    atual = this;
}

TLocalizador::~TLocalizador() {
    // Removed from the application before the pointer is cleared; with the pointer null,
    // LocalizaRelatorios hands the report engine its own texts again.
    Instala(false);
    if (atual == this) {
        atual = nullptr;
        LocalizaRelatorios();
    }
}

void TLocalizador::SetFileName(const QString& fileName) {
    fileName_ = fileName;
    // Only a file change waits for activation; SetActive and SetLocale always reload.
    if (active_)
        Carrega();
}

void TLocalizador::SetActive(bool active) {
    active_ = active;
    Carrega();
}

void TLocalizador::SetLocale(int locale) {
    locale_ = locale;
    Carrega();
}

void TLocalizador::Carrega() {
    // Cleared first, so a deactivated localizer or locale 0 answers nothing and Qt falls back to
    // its other translators.
    nomeados_.clear();
    contextos_.clear();
    if (active_ && locale_ != 0 && !fileName_.isEmpty()) {
        // The program's own texts first: a file written by an older version lacks newer ones.
        LeTextos(RecursoTraducao());
        // QHash::insert replaces an existing key, so the file wins: resource GradeProximo=A and
        // file GradeProximo=B give B.
        LeTextos(fileName_);
    }
    CarregaTraducoesQt();
    Instala(active_ && locale_ != 0);
    if (atual == this)
        LocalizaRelatorios();
}

void TLocalizador::LeTextos(const QString& arquivo) {
    const IniFile ini(arquivo);
    const QString secao = QString::number(locale_);
    const QString prefixo = secao + QLatin1Char('.');
    for (const QString& nome : ini.sections()) {
        QHash<QString, QString>* destino = nullptr;
        // With locale 1046, "[1046]" fills nomeados_, and "[1046.QFileDialog]" fills
        // contextos_["QFileDialog"]; the matching ignores case, and sections of other locales are
        // skipped.
        if (nome.compare(secao, Qt::CaseInsensitive) == 0)
            destino = &nomeados_;
        else if (nome.startsWith(prefixo, Qt::CaseInsensitive))
            destino = &contextos_[nome.mid(prefixo.size())];
        if (!destino)
            continue;
        for (const auto& [chave, valor] : ini.sectionValues(nome))
            destino->insert(chave, valor);
    }
}

void TLocalizador::CarregaTraducoesQt() {
    // When there is no name or the load fails, the load of an empty name discards the translator's
    // previous contents, so an earlier locale's Qt texts do not linger.
    const QString nome = active_ ? NomeLocaleQt(locale_) : QString();
    // Missing translations (the package not installed) leave Qt's own texts: not an error.
    if (nome.isEmpty() || !traducoesQt_.load(QStringLiteral("qtbase_") + nome,
                                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        (void)traducoesQt_.load(QString());
}

void TLocalizador::Instala(bool instalar) {
    // Nothing to do when the state is already the wanted one, or before the QApplication exists.
    if (instalar == instalado_ || !QCoreApplication::instance())
        return;
    // Qt asks the translator installed last first: the file's texts win over Qt's. Qt's widgets
    // (calendars, file types in the file dialogs) follow the locale's language and rules.
    if (instalar) {
        // Saved so that removal restores the default locale in force before installation.
        localeAnterior_ = QLocale();
        const QString nome = NomeLocaleQt(locale_);
        if (!nome.isEmpty())
            QLocale::setDefault(QLocale(nome));
        // Installed before this one so that this localizer is asked first.
        QCoreApplication::installTranslator(&traducoesQt_);
        instalado_ = QCoreApplication::installTranslator(this);
    } else {
        QLocale::setDefault(localeAnterior_);
        QCoreApplication::removeTranslator(&traducoesQt_);
        // instalado_ stays true if Qt reports the translator was not installed.
        instalado_ = !QCoreApplication::removeTranslator(this);
    }
}

QString TLocalizador::Texto(const QString& nome, const QString& padrao) const {
    return nomeados_.value(nome, padrao);
}

QString TLocalizador::translate(const char* context, const char* sourceText, const char*,
                                int) const {
    const auto contexto = contextos_.constFind(QString::fromUtf8(context));
    // An empty answer makes Qt ask the next translator, here traducoesQt_; an unknown source text
    // in a known context also gives empty.
    if (contexto == contextos_.cend())
        return QString();
    return contexto->value(QString::fromUtf8(sourceText));
}

bool TLocalizador::isEmpty() const {
    return nomeados_.isEmpty() && contextos_.isEmpty();
}

QString RecursoTraducao() {
    return QStringLiteral(":/DEV_TRADUCAO");
}

void PreparaDatasDoSistema() {
    // LC_ALL would override LC_TIME, so LC_TIME is set only when LC_ALL is empty.
    if (qEnvironmentVariableIsEmpty("LC_ALL"))
        qputenv("LC_TIME", "pt_BR.UTF-8");
}

TLocalizador* LocalizadorAtual() {
    return atual;
}

QString TextoLocalizado(const QString& nome, const QString& padrao) {
    return atual ? atual->Texto(nome, padrao) : padrao;
}

void LocalizaGrade(GridView& grade) {
    // The grid's current texts serve as the defaults, so calling this again keeps what an earlier
    // call set.
    grade.setEmptyText(TextoLocalizado(QStringLiteral("GradeSemDados"), grade.emptyText()));
    GridNavigatorTexts textos = grade.navigator()->texts();
    Localiza(textos.first, "GradePrimeiro");
    Localiza(textos.priorPage, "GradePaginaAnterior");
    Localiza(textos.prior, "GradeAnterior");
    Localiza(textos.next, "GradeProximo");
    Localiza(textos.nextPage, "GradeProximaPagina");
    Localiza(textos.last, "GradeUltimo");
    Localiza(textos.record, "GradeRegistro");
    grade.setNavigatorTexts(textos);
}

void LocalizaRelatorios() {
    // A fresh set on each call: a text no longer named returns to the engine's own.
    ReportTexts textos; // the engine's own, where the file names none
    Localiza(textos.printer, "RelatorioImpressora");
    Localiza(textos.preview, "RelatorioVisualizar");
    Localiza(textos.file, "RelatorioArquivo");
    Localiza(textos.copies, "RelatorioCopias");
    Localiza(textos.format, "RelatorioFormato");
    Localiza(textos.fileName, "RelatorioNomeArquivo");
    Localiza(textos.chooseFile, "RelatorioEscolherArquivo");
    Localiza(textos.firstPage, "RelatorioPrimeiraPagina");
    Localiza(textos.priorPage, "RelatorioPaginaAnterior");
    Localiza(textos.nextPage, "RelatorioProximaPagina");
    Localiza(textos.lastPage, "RelatorioUltimaPagina");
    Localiza(textos.pageOf, "RelatorioPaginaDe");
    Localiza(textos.zoom, "RelatorioAmpliacao");
    Localiza(textos.print, "RelatorioImprimir");
    Localiza(textos.save, "RelatorioSalvar");
    Localiza(textos.close, "RelatorioFechar");
    setReportTexts(textos);
}
